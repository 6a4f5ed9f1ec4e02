// Files compiled into the program by the build (see tools/embed).
#pragma once

#include <cstddef>

namespace vesk {

struct EmbeddedFile {
  const char* name;  // the file name, e.g. "PnlStart.yaml", "PicHero.bmp"
  const unsigned char* data;
  std::size_t size;
};

extern const EmbeddedFile EmbeddedFiles[];
extern const std::size_t EmbeddedFileCount;

}  // namespace vesk
