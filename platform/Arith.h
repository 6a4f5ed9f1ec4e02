// Statistics arithmetic. Values are 32-bit and may be pushed far past their
// range (a boss whose attack triples in every fight, cheats stacked on cheats),
// so every sum, difference and product of statistics wraps as two's complement
// instead of overflowing.
#pragma once

#include <cstdint>

namespace vesk {

inline std::int32_t WrapAdd(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

inline std::int32_t WrapSub(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

inline std::int32_t WrapMul(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

// Division truncating toward zero; the one case that overflows (the smallest
// value divided by -1) wraps like the other operations.
inline std::int32_t WrapDiv(std::int32_t a, std::int32_t b) {
  if (b == -1) return WrapSub(0, a);
  return a / b;
}

// Remainder with the sign of the dividend; never traps.
inline std::int32_t WrapMod(std::int32_t a, std::int32_t b) {
  if (b == -1) return 0;
  return a % b;
}

// |a - b| as the game uses it for a wrong guess.
inline std::int32_t WrapDistance(std::int32_t a, std::int32_t b) {
  std::int32_t d = WrapSub(a, b);
  return d < 0 ? WrapSub(0, d) : d;
}

}  // namespace vesk
