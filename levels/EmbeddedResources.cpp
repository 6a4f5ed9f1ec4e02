// The resources built into the program: the pictures embedded by tools/embed
// and the description compiled by vesk-levels.
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "levels/CompiledRecords.h"
#include "levels/Embedded.h"
#include "levels/Packing.h"
#include "levels/Resources.h"

namespace vesk {

std::span<const ObjectRecord> CompiledDescription() {
  // Decoded once; empty only if the build wrote bytes this program cannot
  // read, which the window then reports as a load error.
  static const std::optional<CompiledRecords> records = DecodeRecords(CompiledDescriptionBytes());
  return records ? std::span<const ObjectRecord>(records->objects) : std::span<const ObjectRecord>();
}

const Resources& Resources::Embedded() {
  // Packed pictures (the page's build) are unpacked once, into one block
  // that lives as long as the program.
  static std::unique_ptr<unsigned char[]> unpacked;
  static const Resources resources = [] {
    // The pictures are used where they lie in the program; the description
    // is there only as compiled records.
    std::size_t total = 0;
    for (std::size_t i = 0; i < EmbeddedFileCount; ++i)
      if (EmbeddedFiles[i].packedSize) total += EmbeddedFiles[i].size;
    if (total) unpacked.reset(new unsigned char[total]);
    Resources r;
    std::size_t at = 0;
    for (std::size_t i = 0; i < EmbeddedFileCount; ++i) {
      const EmbeddedFile& file = EmbeddedFiles[i];
      const unsigned char* data = file.data;
      if (file.packedSize) {
        const std::span<unsigned char> out(unpacked.get() + at, file.size);
        at += file.size;
        // A picture that does not unpack is missing, which loading the description reports.
        if (!UnpackBytes({file.data, file.packedSize}, out)) continue;
        data = out.data();
      }
      const std::string_view name = file.name;
      constexpr std::string_view bitmap = ".bmp";
      if (name.size() > bitmap.size() && name.substr(name.size() - bitmap.size()) == bitmap)
        r.AddBitmap(std::string(name.substr(0, name.size() - bitmap.size())), data, file.size);
    }
    r.SetRecords(CompiledDescription());
    return r;
  }();
  return resources;
}

}  // namespace vesk
