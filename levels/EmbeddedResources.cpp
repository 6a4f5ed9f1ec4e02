// The resources built into the program: the files embedded by tools/embed
// and the description compiled by vesk-levels.
#include "levels/CompiledRecords.h"
#include "levels/Embedded.h"
#include "levels/Resources.h"

namespace vesk {

std::span<const ObjectRecord> CompiledDescription() {
  // Decoded once; empty only if the build wrote bytes this program cannot
  // read, which the window then reports as a load error.
  static const std::optional<CompiledRecords> records = DecodeRecords(CompiledDescriptionBytes());
  return records ? std::span<const ObjectRecord>(records->objects) : std::span<const ObjectRecord>();
}

const Resources& Resources::Embedded() {
  static const Resources resources = [] {
    Resources r;
    for (std::size_t i = 0; i < EmbeddedFileCount; ++i) {
      const EmbeddedFile& file = EmbeddedFiles[i];
      const std::string name = file.name;
      const std::string bitmap = ".bmp";
      if (name.size() > bitmap.size() && name.compare(name.size() - bitmap.size(), bitmap.size(), bitmap) == 0) {
        r.AddBitmap(name.substr(0, name.size() - bitmap.size()), file.data, file.size);
      } else {
        r.AddText(name, std::string(reinterpret_cast<const char*>(file.data), file.size));
      }
    }
    r.SetRecords(CompiledDescription());
    return r;
  }();
  return resources;
}

}  // namespace vesk
