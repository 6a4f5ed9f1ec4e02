// A whole description from one input: a line "=== NAME" starts the file
// NAME, and every line up to the next such line is its text. The pictures
// stay the game's own.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzDescription.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const vesk::Resources& real = vesk::Resources::Embedded();
  vesk::Resources resources = real;
  for (const char* file : vesk::fuzz::kFiles) resources.AddText(file, "");  // only what the input gives

  const std::string_view input(reinterpret_cast<const char*>(data), size);
  constexpr std::string_view marker = "=== ";
  std::string name, text;
  bool inFile = false;
  for (std::size_t start = 0; start < input.size();) {
    const std::size_t end = std::min(input.find('\n', start), input.size());
    const std::string_view line = input.substr(start, end - start);
    if (line.substr(0, marker.size()) == marker) {
      if (inFile) resources.AddText(name, text);
      name = std::string(line.substr(marker.size()));
      text.clear();
      inFile = true;
    } else if (inFile) {
      text.append(line).append("\n");
    }
    start = end + 1;
  }
  if (inFile) resources.AddText(name, text);
  vesk::fuzz::Load(resources);
  return 0;
}
