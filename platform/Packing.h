// A small packing of embedded files (LZ77, byte-oriented), for builds whose
// size counts: the page's module carries its pictures packed.
//
// A packed file is a run of steps, each: a count of literal bytes, those
// bytes, then (unless the file is complete) a distance back into what has
// been unpacked and a length to copy from there, which may overlap what it
// writes. Counts, distances and lengths are unsigned LEB128 numbers.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace vesk {

std::vector<unsigned char> PackBytes(std::span<const unsigned char> data);

// Unpacks into `out`, which has the unpacked size. False, with `out` in no
// particular state, when `packed` is not exactly a packing of that many bytes.
bool UnpackBytes(std::span<const unsigned char> packed, std::span<unsigned char> out);

// Unpacks only the first `out.size()` bytes (a file's header); false when
// `packed` does not hold that many.
bool UnpackStart(std::span<const unsigned char> packed, std::span<unsigned char> out);

}  // namespace vesk
