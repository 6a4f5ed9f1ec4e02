// The description's pictures are uncompressed bottom-up bitmaps of 4, 8 or
// 24 bits a pixel; every front end reads them by these rules into pixels of
// its own kind.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vesk::frontend {

struct BitmapShape {
  int width = 0, height = 0, bits = 0;
  std::uint32_t colours = 0;  // palette entries (none at 24 bits)
  std::size_t pixels = 0;     // where the bottom row starts
  std::size_t stride = 0;     // bytes a row, padded to four
};

enum class BitmapKind : char {
  Other,   // not one of those bitmaps
  Broken,  // one whose bytes do not hold what its header says
  Plain,   // one to decode
};

// What the header says, checked against the bytes there are.
BitmapKind ReadBitmapShape(const unsigned char* data, std::size_t size, BitmapShape& shape);

// Decodes a Plain bitmap top row first: `row(y)` gives where row y's pixels
// go, `colour(r, g, b)` makes one. False when a pixel names a colour its
// palette does not have.
template <class Pixel, class RowFn, class ColourFn>
bool DecodeBitmapRows(const unsigned char* data, const BitmapShape& shape, RowFn&& row, ColourFn&& colour) {
  Pixel palette[256];
  for (std::uint32_t i = 0; i < shape.colours; ++i) {
    const unsigned char* entry = data + 54 + i * 4;
    palette[i] = colour(entry[2], entry[1], entry[0]);
  }
  for (int y = 0; y < shape.height; ++y) {
    const unsigned char* in = data + shape.pixels + std::size_t(shape.height - 1 - y) * shape.stride;
    Pixel* out = row(y);
    for (int x = 0; x < shape.width; ++x) {
      if (shape.bits == 24) {
        out[x] = colour(in[x * 3 + 2], in[x * 3 + 1], in[x * 3]);
        continue;
      }
      const unsigned index = shape.bits == 8 ? in[x] : (x % 2 ? in[x / 2] & 0x0F : in[x / 2] >> 4);
      if (index >= shape.colours) return false;
      out[x] = palette[index];
    }
  }
  return true;
}

}  // namespace vesk::frontend
