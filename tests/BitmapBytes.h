// Small uncompressed 24-bit bitmaps written in memory for drawing tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vesk {

// A bottom-up 24-bit bitmap of `pixels` (0xRRGGBB), given row by row from
// the bottom row up, `width` to a row.
inline std::vector<unsigned char> Bitmap24(int width, const std::vector<std::uint32_t>& pixels) {
  const int height = static_cast<int>(pixels.size()) / width;
  const int stride = (width * 3 + 3) / 4 * 4;
  std::vector<unsigned char> bytes(54 + static_cast<std::size_t>(stride * height), 0);
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<unsigned char>(v >> (8 * i));
  };
  bytes[0] = 'B';
  bytes[1] = 'M';
  put32(2, static_cast<std::uint32_t>(bytes.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(width));
  put32(22, static_cast<std::uint32_t>(height));
  bytes[26] = 1;
  bytes[28] = 24;
  put32(34, static_cast<std::uint32_t>(stride * height));
  for (int row = 0; row < height; ++row) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t c = pixels[static_cast<std::size_t>(row * width + x)];
      const std::size_t at = 54 + static_cast<std::size_t>(row * stride + x * 3);
      bytes[at] = static_cast<unsigned char>(c);
      bytes[at + 1] = static_cast<unsigned char>(c >> 8);
      bytes[at + 2] = static_cast<unsigned char>(c >> 16);
    }
  }
  return bytes;
}

}  // namespace vesk
