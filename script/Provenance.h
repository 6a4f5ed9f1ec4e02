// What a recording says of the game that made it: its version and a digest
// of the compiled description it played, so that a replay by a game with
// another description is refused instead of going silently elsewhere.
#pragma once

#include <string>
#include <string_view>

namespace vesk {

// The game's version, as `veskgame --version` gives it.
const char* GameVersion();
// 16 hexadecimal digits of a 64-bit FNV-1a hash of `bytes`.
std::string DigestOf(std::string_view bytes);
// The digest of the description this program carries, computed once.
const std::string& DescriptionDigest();

}  // namespace vesk
