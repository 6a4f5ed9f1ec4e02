/*
 * Checks a bitmap's header against the bytes present and fills the shape by which
 * DecodeBitmapRows, which is given no size, then indexes the data.
 */
#include "frontend/Bitmap.h"

namespace vesk::frontend {

namespace {

std::uint32_t Read32(const unsigned char* at) {
  return std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8 | std::uint32_t(at[2]) << 16 | std::uint32_t(at[3]) << 24;
}

}  // namespace

BitmapKind ReadBitmapShape(const unsigned char* data, std::size_t size, BitmapShape& shape) {
  if (!data || size < 54 || data[0] != 'B' || data[1] != 'M') return BitmapKind::Other;
  const std::uint32_t pixels = Read32(data + 10);
  const std::uint32_t header = Read32(data + 14);
  const auto width = static_cast<std::int32_t>(Read32(data + 18));
  const auto height = static_cast<std::int32_t>(Read32(data + 22));
  const int bits = data[28] | data[29] << 8;
  const std::uint32_t compression = Read32(data + 30);
  // A negative height means rows stored top down, which the bottom-up decoder cannot read.
  if (header != 40 || compression != 0 || width <= 0 || height <= 0) return BitmapKind::Other;
  if (bits != 4 && bits != 8 && bits != 24) return BitmapKind::Other;
  std::uint32_t colours = 0;
  if (bits <= 8) {
    colours = Read32(data + 46);
    // Zero means a full palette, and larger counts are cut to fit: at 4 bits, 0 or 17 gives 16.
    if (colours == 0 || colours > (1u << bits)) colours = 1u << bits;
    if (54 + std::size_t(colours) * 4 > size) return BitmapKind::Broken;
  }
  // Five pixels at 24 bits are 120 bits, so 16 bytes.
  const std::size_t stride = ((std::size_t(width) * std::size_t(bits) + 31) / 32) * 4;
  // Tested first, so that size - pixels cannot wrap.
  if (pixels > size || (size - pixels) / stride < std::size_t(height)) return BitmapKind::Broken;
  shape.width = width;
  shape.height = height;
  shape.bits = bits;
  shape.colours = colours;
  shape.pixels = pixels;
  shape.stride = stride;
  return BitmapKind::Plain;
}

}  // namespace vesk::frontend
