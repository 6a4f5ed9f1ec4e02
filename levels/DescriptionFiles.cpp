/*
 * Builds, on the first call, one set of resources from the embedded ones and the text of each
 * description file, then returns that same object to all later callers.
 */
#include "levels/DescriptionFiles.h"

#include <string>

#include "levels/Embedded.h"

namespace vesk {

extern const EmbeddedFile DescriptionTextFiles[];
extern const std::size_t DescriptionTextFilesCount;

const Resources& EmbeddedWithDescriptionText() {
  static const Resources resources = [] {
    Resources r = Resources::Embedded();
    for (std::size_t i = 0; i < DescriptionTextFilesCount; ++i) {
      const EmbeddedFile& file = DescriptionTextFiles[i];
      r.AddText(file.name, std::string(reinterpret_cast<const char*>(file.data), file.size));
    }
    return r;
  }();
  return resources;
}

}  // namespace vesk
