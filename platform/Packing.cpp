#include "platform/Packing.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "platform/Leb128.h"

namespace vesk {

namespace {

constexpr std::size_t kWindow = 1 << 16;  // how far back a copy may reach
constexpr std::size_t kShortest = 4;      // a shorter copy costs more than its literals
constexpr int kCandidates = 32;           // earlier places tried for each copy

void PutNumber(std::size_t value, std::vector<unsigned char>& out) { AppendLeb128(out, value); }

// The number at `at`, which moves past it; false when there is none or it
// does not fit a size.
bool GetNumber(std::span<const unsigned char> in, std::size_t& at, std::size_t& value) {
  const unsigned char* next = in.data() + at;
  std::uint64_t number = 0;
  if (!ReadLeb128(next, in.data() + in.size(), number) || number > SIZE_MAX) return false;
  at = static_cast<std::size_t>(next - in.data());
  value = static_cast<std::size_t>(number);
  return true;
}

std::uint32_t KeyAt(std::span<const unsigned char> data, std::size_t i) {
  return static_cast<std::uint32_t>(data[i]) | static_cast<std::uint32_t>(data[i + 1]) << 8 |
         static_cast<std::uint32_t>(data[i + 2]) << 16;
}

}  // namespace

std::vector<unsigned char> PackBytes(std::span<const unsigned char> data) {
  std::vector<unsigned char> out;
  // Every earlier place of each three bytes, newest last.
  std::unordered_map<std::uint32_t, std::vector<std::size_t>> places;
  const auto remember = [&](std::size_t i) {
    if (i + 3 <= data.size()) places[KeyAt(data, i)].push_back(i);
  };
  std::size_t literals = 0, i = 0;
  while (i + 3 <= data.size()) {
    std::size_t best = 0, distance = 0;
    if (auto found = places.find(KeyAt(data, i)); found != places.end()) {
      const std::vector<std::size_t>& earlier = found->second;
      int tried = 0;
      for (auto c = earlier.rbegin(); c != earlier.rend() && tried < kCandidates && i - *c <= kWindow; ++c, ++tried) {
        std::size_t length = 0;
        while (i + length < data.size() && data[*c + length] == data[i + length]) ++length;
        if (length > best) {
          best = length;
          distance = i - *c;
        }
      }
    }
    if (best < kShortest) {
      remember(i);
      ++i;
      continue;
    }
    PutNumber(i - literals, out);
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(literals),
               data.begin() + static_cast<std::ptrdiff_t>(i));
    PutNumber(distance, out);
    PutNumber(best, out);
    for (std::size_t k = i; k < i + best; ++k) remember(k);
    i += best;
    literals = i;
  }
  PutNumber(data.size() - literals, out);
  out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(literals), data.end());
  return out;
}

namespace {

// Unpacks until `out` is full: all of `packed` (`whole`), or the start of it.
bool Unpack(std::span<const unsigned char> packed, std::span<unsigned char> out, bool whole) {
  std::size_t at = 0, written = 0;
  while (true) {
    std::size_t count = 0;
    if (!GetNumber(packed, at, count)) return false;
    if (count > packed.size() - at) return false;
    if (count > out.size() - written) {
      if (whole) return false;
      count = out.size() - written;
    }
    std::copy_n(packed.begin() + static_cast<std::ptrdiff_t>(at), count,
                out.begin() + static_cast<std::ptrdiff_t>(written));
    at += count;
    written += count;
    if (written == out.size()) return !whole || at == packed.size();
    std::size_t distance = 0, length = 0;
    if (!GetNumber(packed, at, distance) || !GetNumber(packed, at, length)) return false;
    if (distance == 0 || distance > written) return false;
    if (length > out.size() - written) {
      if (whole) return false;
      length = out.size() - written;
    }
    // A copy may read what it writes (a run): what it writes repeats every
    // `distance` bytes, so it goes in blocks that do not overlap their
    // source, each twice as long as the one before.
    const std::size_t from = written - distance;
    while (length > 0) {
      const std::size_t block = std::min(length, written - from);
      std::memcpy(out.data() + written, out.data() + from, block);
      written += block;
      length -= block;
    }
    if (written == out.size() && !whole) return true;
  }
}

}  // namespace

bool UnpackBytes(std::span<const unsigned char> packed, std::span<unsigned char> out) {
  return Unpack(packed, out, true);
}

bool UnpackStart(std::span<const unsigned char> packed, std::span<unsigned char> out) {
  return Unpack(packed, out, false);
}

}  // namespace vesk
