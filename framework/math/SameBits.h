// Equality bit for bit, for the steps that skip work whose inputs did not change: a value worked out
// from one input then holds for the other exactly, so a zero's sign or a NaN's payload counts as a
// change (== would call 0 and -0 equal and a NaN unequal to itself).
#pragma once

#include <bit>
#include <cstdint>

inline bool SameBits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}
