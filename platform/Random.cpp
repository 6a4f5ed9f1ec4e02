/*
 * Keeps one generator, made on first use, that seeding restarts and RandomBelow steps. Until it is
 * seeded it runs from a fixed state, so the draws are then the same in each run.
 */
#include "platform/Random.h"

#include "platform/Services.h"

namespace vesk {
namespace {

// PCG-XSH-RR 64/32: small, fast and well distributed.
struct Generator {
  std::uint64_t state = 0x853c49e6748fea9bULL;
  std::uint64_t draws = 0;

  void Seed(std::uint32_t seed) {
    state = 0;
    Next();
    state += 0x9e3779b97f4a7c15ULL ^ seed;
    Next();
    // The two steps above only mix the seed in; draws are counted in RandomBelow, not in Next.
    draws = 0;
  }

  std::uint32_t Next() {
    std::uint64_t old = state;
    state = old * 6364136223846793005ULL + 1442695040888963407ULL;
    auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rot = static_cast<std::uint32_t>(old >> 59u);
    // When rot is 0 the mask turns a left shift by 32, which is undefined, into one by 0.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
  }
};

Generator& TheGenerator() {
  static Generator generator;
  return generator;
}

}  // namespace

void SeedRandom() { SeedRandomWith(static_cast<std::uint32_t>(Services().Clock().SeedSeconds())); }

void SeedRandomWith(std::uint32_t seed) { TheGenerator().Seed(seed); }

std::int32_t RandomBelow(std::int32_t n) {
  if (n == 0) return 0;
  Generator& g = TheGenerator();
  ++g.draws;
  auto value = static_cast<std::int32_t>(g.Next() >> 1);  // 0 .. 2^31 - 1
  return value % n;                                       // C++ keeps the dividend's sign, so the result is >= 0
}

std::uint64_t RandomDrawCount() { return TheGenerator().draws; }

}  // namespace vesk
