// The replay reader: a script with only the commands a player could give.
// Whatever the text, it either gives commands in the order of their lines,
// each within the script and within its bounds, or refuses with a reason.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

#include "script/ReplayScript.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto breaks = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  const int lines = breaks + (!text.empty() && text.back() != '\n' ? 1 : 0);
  const auto result = vesk::ReadReplayScript(text);
  if (const auto* error = std::get_if<vesk::ReplayScriptError>(&result)) {
    if (error->reason.empty() || error->line < 1 || error->line > lines) __builtin_trap();
    // Short and printable, whatever bytes the script held.
    if (error->reason.size() > 400) __builtin_trap();  // 60 bytes quoted, each at most 4 characters
    for (const char byte : error->reason)
      if (static_cast<unsigned char>(byte) < 0x20 || static_cast<unsigned char>(byte) >= 0x7f) __builtin_trap();
    return 0;
  }
  int previous = 0;
  for (const vesk::ReplayCommand& command : std::get<vesk::ReplayScript>(result).commands) {
    if (command.line <= previous || command.line > lines || command.command.empty()) __builtin_trap();
    if (command.milliseconds < 0 || command.milliseconds > vesk::kLongestWait) __builtin_trap();
    if ((command.command == "key" || command.command == "hold" || command.command == "tap") && command.keys.empty())
      __builtin_trap();
    previous = command.line;
  }
  return 0;
}
