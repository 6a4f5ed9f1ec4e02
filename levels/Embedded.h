// Files and records compiled into the program by the build (see tools/embed
// and tools/levels).
#pragma once

#include <cstddef>
#include <span>

#include "levels/Description.h"

namespace vesk {

struct EmbeddedFile {
  const char* name;  // the file name, e.g. "PicHero.bmp"
  const unsigned char* data;
  std::size_t size;             // unpacked
  std::size_t packedSize = 0;   // when not 0, `data` holds that many bytes packed (platform/Packing.h)
};

extern const EmbeddedFile EmbeddedFiles[];
extern const std::size_t EmbeddedFileCount;

// The description compiled at build time (see tools/levels).
std::span<const ObjectRecord> CompiledDescription();

}  // namespace vesk
