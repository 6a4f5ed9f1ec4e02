// The game's compiled records, spoiled: the input is a list of patches to
// the game's own bytes (four bytes of place, one of value), and a shorter
// rest cuts the bytes at the place it gives. The decoder refuses them or
// gives records whose texts lie in the bytes and whose lists can be read
// whole; those records are then applied to a fresh window.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "fuzz/FuzzDescription.h"
#include "levels/CompiledRecords.h"

namespace {

void CheckInside(std::string_view text, std::string_view bytes) {
  if (text.empty()) return;
  if (text.data() < bytes.data() || text.size() > bytes.size() ||
      text.data() + text.size() > bytes.data() + bytes.size())
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(vesk::CompiledDescriptionBytes());
  std::size_t at = 0;
  for (; at + 5 <= size; at += 5) {
    const std::uint32_t place = std::uint32_t{data[at]} | std::uint32_t{data[at + 1]} << 8 |
                                std::uint32_t{data[at + 2]} << 16 | std::uint32_t{data[at + 3]} << 24;
    bytes[place % bytes.size()] = static_cast<char>(data[at + 4]);
  }
  if (at < size) {
    std::uint32_t place = 0;
    for (std::size_t i = at; i < size; ++i) place = place << 8 | data[i];
    bytes.resize(place % (bytes.size() + 1));
  }

  const std::optional<vesk::CompiledRecords> records = vesk::DecodeRecords(bytes);
  if (!records) return 0;
  // Every text and list is read to its end, so that a view beyond what was
  // decoded shows under the sanitizers.
  // Summed unsigned, where wrapping is defined: the numbers are any the bytes give.
  std::uint64_t sum = 0;
  for (const vesk::ObjectRecord& object : records->objects) {
    for (std::string_view text : {object.className, object.name, object.file}) CheckInside(text, bytes);
    sum += static_cast<std::uint64_t>(object.parent) + static_cast<std::uint64_t>(object.field) +
           static_cast<std::uint64_t>(object.line);
    for (const vesk::PropertyRecord& property : object.properties) {
      CheckInside(property.name, bytes);
      CheckInside(property.text, bytes);
      sum += static_cast<std::uint64_t>(property.integer) + static_cast<std::uint64_t>(property.line) +
             static_cast<std::uint64_t>(property.kind);
      for (std::int32_t number : property.numbers) sum += static_cast<std::uint64_t>(number);
      for (std::string_view style : property.styles) CheckInside(style, bytes);
      for (const vesk::StatusPanelRecord& panel : property.panels) {
        CheckInside(panel.text, bytes);
        sum += static_cast<std::uint64_t>(panel.width);
      }
    }
  }
  static volatile std::uint64_t kept = 0;
  kept = sum;

  vesk::fuzz::Apply(records->objects);
  return 0;
}
