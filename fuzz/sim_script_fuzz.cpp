// A vesk-sim script: the input's text runs through the simulator over the
// game's own description, as `vesk-sim --seed 1 SCRIPT` runs it.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "tools/sim/Simulator.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream script(std::string(reinterpret_cast<const char*>(data), size));
  std::ostringstream out, err;
  const int code = vesk::Simulator(script, out, err, 1).Run();
  if (code != vesk::Simulator::Ok && code != vesk::Simulator::Malformed && code != vesk::Simulator::NoAnswer)
    __builtin_trap();  // the description itself always loads
  // A failure says why, on one short line of printable ASCII that names the
  // script's line, whatever bytes the script held.
  if (code != vesk::Simulator::Ok) {
    const std::string message = err.str();
    if (message.rfind("vesk-sim: line ", 0) != 0 || message.find('\n') != message.size() - 1) __builtin_trap();
    if (message.size() > 700) __builtin_trap();  // two words of 60 bytes, each byte at most 4 characters
    for (std::size_t i = 0; i + 1 < message.size(); ++i)
      if (static_cast<unsigned char>(message[i]) < 0x20 || static_cast<unsigned char>(message[i]) >= 0x7f)
        __builtin_trap();
  }
  return 0;
}
