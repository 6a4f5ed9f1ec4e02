// One file of the real description replaced by the input: its first byte
// picks the file, the rest is the file's text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzDescription.h"
#include "levels/DescriptionFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return -1;
  static const vesk::Resources& real = vesk::EmbeddedWithDescriptionText();
  vesk::Resources resources = real;
  resources.AddText(vesk::fuzz::kFiles[data[0] % vesk::fuzz::kFiles.size()],
                    std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  vesk::fuzz::Load(resources);
  return 0;
}
