// The resources built into the program: the pictures embedded by tools/embed
// and the description compiled by vesk-levels.
#include <string>
#include <string_view>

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
    // The pictures are used where they lie in the program (packed ones, in
    // the page's build, are unpacked when first drawn); the description is
    // there only as compiled records.
    Resources r;
    for (std::size_t i = 0; i < EmbeddedFileCount; ++i) {
      const EmbeddedFile& file = EmbeddedFiles[i];
      const std::string_view name = file.name;
      constexpr std::string_view bitmap = ".bmp";
      if (name.size() <= bitmap.size() || name.substr(name.size() - bitmap.size()) != bitmap) continue;
      const std::string id(name.substr(0, name.size() - bitmap.size()));
      if (file.packedSize)
        r.AddPackedBitmap(id, {file.data, file.packedSize}, file.size);
      else
        r.AddBitmap(id, file.data, file.size);
    }
    r.SetRecords(CompiledDescription());
    return r;
  }();
  return resources;
}

}  // namespace vesk
