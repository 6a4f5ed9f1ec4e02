// Unsigned LEB128 numbers: seven bits a byte, low bits first, the high bit
// set on every byte but the last. The packed pictures (platform/Packing.h)
// and the compiled records write their numbers so.
#pragma once

#include <cstdint>

namespace vesk {

// Appends `value` to `out` (a string or a vector of bytes).
template <class Bytes>
void AppendLeb128(Bytes& out, std::uint64_t value) {
  using Byte = typename Bytes::value_type;
  while (value >= 0x80) {
    out.push_back(static_cast<Byte>((value & 0x7F) | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<Byte>(value));
}

// Reads the number at `at` into `value` and moves `at` past it; false when
// the bytes end inside it or it does not fit 64 bits.
inline bool ReadLeb128(const unsigned char*& at, const unsigned char* end, std::uint64_t& value) {
  value = 0;
  for (unsigned shift = 0; at != end && shift <= 63; shift += 7) {
    const std::uint64_t byte = *at++;
    if (shift == 63 && byte > 1) return false;
    value |= (byte & 0x7F) << shift;
    if (byte < 0x80) return true;
  }
  return false;
}

}  // namespace vesk
