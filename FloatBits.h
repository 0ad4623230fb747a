#pragma once

// What the reader and the formatter share: the layout of a 32-bit float,
// powers of ten that fit in 64 bits, and rounding a shifted integer.
// Internal to FloatRead.cpp and FloatFormat.cpp.

#include <array>
#include <cstdint>
#include <limits>

namespace floatbits {

// An IEEE 754 binary32: a sign bit, an 8-bit biased exponent field, and 23
// fraction bits below an implicit leading 1 (absent when the field is 0).
constexpr int fractionBits = 23;
constexpr int exponentBits = 8;
constexpr int signShift = fractionBits + exponentBits;
constexpr int precision = fractionBits + 1;  // significant bits of a normal float
constexpr int exponentBias = 127;
constexpr std::uint32_t fractionMask = (std::uint32_t{1} << fractionBits) - 1;
constexpr std::uint32_t hiddenBit = std::uint32_t{1} << fractionBits;
constexpr std::uint32_t exponentMask = (std::uint32_t{1} << exponentBits) - 1;
// A float with field f > 0 and fraction q is (hiddenBit | q) * 2^(f - fieldOffset);
// with field 0 it is q * 2^minExponent, the smallest subnormal's exponent.
constexpr int fieldOffset = exponentBias + fractionBits;
constexpr int minExponent = 1 - fieldOffset;

static_assert(std::numeric_limits<float>::is_iec559);
static_assert(std::numeric_limits<float>::digits == precision);
static_assert(std::numeric_limits<float>::max_exponent == exponentBias + 1);
static_assert(std::numeric_limits<float>::denorm_min() == 0x1p-149F && minExponent == -149);

// A value m * 2^e, m > 0.
struct Binary {
    std::uint64_t m;
    int e;
};

// A float's bits without the sign as m * 2^e: the value of a finite float,
// or of infinity as 2^128 (the float after the largest, were there one).
inline Binary Decompose(std::uint32_t bits)
{
    const std::uint32_t field = bits >> fractionBits;
    if (field == 0) {
        return {bits, minExponent};
    }
    return {(bits & fractionMask) | hiddenBit, static_cast<int>(field) - fieldOffset};
}

// Powers of ten up to 10^19, the largest below 2^64.
constexpr std::array<std::uint64_t, 20> tens = [] {
    std::array<std::uint64_t, 20> t{};
    std::uint64_t p = 1;
    for (std::uint64_t& x : t) {
        x = p;
        p *= 10;
    }
    return t;
}();
static_assert(tens.back() > std::numeric_limits<std::uint64_t>::max() / 10);

// n / 2^drop, 0 < drop < 64, rounded to the nearest integer, ties to even;
// sticky says that the exact value lies a little above n. Branch-free: where
// the dropped bits fall is unpredictable, so a branch would often be mispredicted.
inline std::uint64_t ShiftRounded(std::uint64_t n, int drop, bool sticky)
{
    const std::uint64_t q = n >> drop;
    const std::uint64_t rest = n & ((std::uint64_t{1} << drop) - 1);
    const std::uint64_t half = std::uint64_t{1} << (drop - 1);
    const auto above = static_cast<std::uint64_t>(rest > half);
    const auto onHalf = static_cast<std::uint64_t>(rest == half);
    return q + (above | (onHalf & (static_cast<std::uint64_t>(sticky) | (q & 1))));
}

}  // namespace floatbits
