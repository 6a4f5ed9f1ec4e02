// The game's one pseudo-random source. Seeded once when the main window has
// been created (from the clock, or a fixed seed in tests and vesk-sim), so a
// seed plus the player's input reproduces a whole game.
#pragma once

#include <cstdint>

namespace vesk {

void SeedRandom();                        // seeds from the platform clock (seconds)
void SeedRandomWith(std::uint32_t seed);  // a fixed seed
// A value from 0 to n - 1: a fresh non-negative 31-bit draw modulo n. 0 for
// n = 0 without drawing; for a negative n the remainder lies from 0 to -n - 1.
std::int32_t RandomBelow(std::int32_t n);
// How many values have been drawn since the last seeding (for tests).
std::uint64_t RandomDrawCount();

}  // namespace vesk
