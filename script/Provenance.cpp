/*
 * Turns bytes into a fixed-length text digest, so two descriptions can be compared as strings.
 */
#include "script/Provenance.h"

#include <cstdint>

#include "levels/CompiledRecords.h"

namespace vesk {

const char* GameVersion() { return VESK_VERSION; }

std::string DigestOf(std::string_view bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char byte : bytes) {
    // Where char is signed, a byte from 0x80 up would otherwise be sign-extended and change the
    // hash's upper bits too.
    hash ^= static_cast<unsigned char>(byte);
    hash *= 1099511628211ull;
  }
  static const char digits[] = "0123456789abcdef";
  std::string text(16, '0');
  for (int i = 15; i >= 0; --i, hash >>= 4) text[static_cast<std::size_t>(i)] = digits[hash & 15];
  return text;
}

const std::string& DescriptionDigest() {
  static const std::string digest = DigestOf(CompiledDescriptionBytes());
  return digest;
}

}  // namespace vesk
