// The formatter: a float as "%.6g" writes it, with integer arithmetic only.
//
// A float is m * 2^e with m below 2^24. Its decimal exponent x comes from an
// estimate that is right or one too low, and the value scaled by 10^(5-x) is
// rounded to six digits d, ties to even: 10^5 <= d <= 10^6, where 10^6 is a
// value that rounds up to the next power of ten, written as 10^5 with x one
// higher. A scaled value of 10^6 or more before rounding means x was one too
// low, and the scaling is redone.
//  - Near 1 (x from -5 to 4), 10^(5-x) is an integer and the scaled value
//    m * 10^(5-x) * 2^e is exact in 64 bits: rounding it is rounding the
//    value itself.
//  - Elsewhere 10^(5-x) comes from a table, rounded up to 64 bits, and the
//    scaled value's floor from one 64-by-32-bit multiplication. Rounding up
//    can lift the floor only where the exact product lies just below an
//    integer, and no float does that: tests/exhaustive/every_float.cpp
//    compares every float's text with the standard library's. A floor that
//    lands on a half is a tie only if the value times 10^(5-x) is an
//    integer, which a divisibility test on m tells exactly.
// The six digits are then laid out as "%g" does: fixed notation when
// -4 <= x < 6, else exponent notation, trailing zeros dropped either way.
//
// Known techniques, by the names they are found under: a decimal exponent
// estimated from the binary one by a fixed-point log10(2); powers of ten
// truncated or rounded up to 64 bits with a bound on their error (as in
// Ryu and in Lemire's fast_float); divisibility by a power of five through
// the modular inverse (Granlund and Montgomery; Lemire's "faster remainder");
// division by 10^4 through a multiplication by a rounded-up reciprocal; and
// two digits at a time from a fixed-point fraction (as in James Anhalt's
// integer-to-text method), looked up in a table of digit pairs.

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

#include "FloatBits.h"
#include "FloatWide.h"
#include "FloatText.h"

namespace {

using namespace floatbits;

constexpr int digitCount = 6;  // "%g"'s default precision

// Wide enough for 2^149 and 10^45, the largest values the bounds below make.
using Bound = Wide<5>;

// floor(p * log10(2)), the decimal exponent of 2^p: 1233 / 2^12 is log10(2)
// to five digits, close enough for every p a float has, as checked below.
constexpr int Log10Pow2(int p)
{
    return (p * 1233) >> 12;
}

// A float v has 2^p <= v < 2^(p+1) with p from minExponent to exponentBias.
// Checked there: 10^k <= 2^p < 10^(k+1) for k = Log10Pow2(p).
constexpr bool Log10Pow2HoldsForEveryFloat()
{
    // Upwards from 2^0, k the largest with 10^k <= 2^p.
    Bound two(1);
    Bound ten(10);  // 10^(k+1)
    int k = 0;
    for (int p = 0; p <= exponentBias; ++p, two.Multiply(2)) {
        for (; ten <= two; ten.Multiply(10)) {
            ++k;
        }
        if (Log10Pow2(p) != k) {
            return false;
        }
    }
    // Downwards from 2^-1: for p = -q, k = -j with j the smallest such that
    // 2^q <= 10^j.
    two = Bound(1);
    ten = Bound(1);  // 10^j
    int j = 0;
    for (int q = 1; q <= -minExponent; ++q) {
        two.Multiply(2);
        for (; two > ten; ten.Multiply(10)) {
            ++j;
        }
        if (Log10Pow2(-q) != -j) {
            return false;
        }
    }
    return true;
}
static_assert(Log10Pow2HoldsForEveryFloat());

// 10^s rounded up to 64 bits (exact while 5^s < 2^64, up to 10^27), for
// every scale s = 5 - x that a float's decimal exponent x asks for: x from the
// true exponent of the largest float down to the estimate for the smallest.
constexpr int minScale = digitCount - 1 - std::numeric_limits<float>::max_exponent10;
constexpr int maxScale = digitCount - 1 - Log10Pow2(minExponent);
constexpr auto powers = PowersOfTen<minScale, maxScale>(true);
static_assert(minScale == -33 && maxScale == 50 && powers.size() == 84);
// 10^s = 5^s * 2^s, so a row is exact while 5^s fits in 64 bits.
static_assert(Bound::Raised<5>(27) <= Bound(~std::uint64_t{0}) && Bound::Raised<5>(28) > Bound(~std::uint64_t{0}));
static_assert(powers[static_cast<std::size_t>(-minScale)].p == std::uint64_t{1} << 63);  // 10^0

// floor(v * 10^s) for v.m below 2^25, for the doubled floats and scales that
// SixDigits asks for: the result has at most 22 bits and the shift lies
// within 64 bits, as checked below. The table's rounding up cannot lift an
// exact integer result; that it never lifts a result just below an integer
// past it is checked on every float by tests/exhaustive/every_float.cpp.
std::uint32_t ScaledFloor(Binary v, int s)
{
    const Ten64& t = powers[static_cast<std::size_t>(s - minScale)];
    const std::uint64_t lo = (t.p & 0xFFFFFFFF) * v.m;
    const std::uint64_t hi = (t.p >> 32) * v.m;
    // The product is mid * 2^32 plus the low half of lo, which the shift drops.
    const std::uint64_t mid = hi + (lo >> 32);
    return static_cast<std::uint32_t>(mid >> (-(v.e + t.b) - 32));
}

// The near-1 path's bounds: 10^(5-x) for x from -5 to 4 is at most 10^10,
// below 2^34, and a float's m is below 2^24, so the product fits in 64 bits.
constexpr int nearOneMinX = -5;
constexpr int nearOneMaxX = 4;
static_assert(std::bit_width(tens[digitCount - 1 - nearOneMinX]) + precision <= 64);
constexpr bool IsNearOne(int x)
{
    return x >= nearOneMinX && x <= nearOneMaxX;
}

// The exponent e of the floats m * 2^e from 2^p up to 2^(p+1): normal ones
// have 24 bits of m, subnormals the smallest exponent.
constexpr int BinadeExponent(int p)
{
    return std::max(p - fractionBits, minExponent);
}

// ScaledFloor's bounds, for every binade 2^p and each x it is asked for: the
// estimate, and one more where the binade reaches the next power of ten.
// Near 1 SixDigits takes the other path.
constexpr bool ScaledFloorFitsEveryFloat()
{
    for (int p = minExponent; p <= exponentBias; ++p) {
        const int e = BinadeExponent(p) + 1;  // of the doubled value
        const int mBits = p - (e - 1) + 1;
        const int x0 = Log10Pow2(p);
        if (IsNearOne(x0)) {
            continue;
        }
        for (int x = x0; x <= (Log10Pow2(p + 1) > x0 ? x0 + 1 : x0); ++x) {
            const int s = digitCount - 1 - x;
            if (s < minScale || s > maxScale) {
                return false;
            }
            const int shift = -(e + powers[static_cast<std::size_t>(s - minScale)].b) - 32;
            // The product is below 2^(mBits + 64); the result below that over 2^(32 + shift).
            if (shift < 0 || shift >= 64 || mBits + 64 - 32 - shift > 22) {
                return false;
            }
        }
    }
    return true;
}
static_assert(ScaledFloorFitsEveryFloat());

// Divisibility by 5^t without a division: m is a multiple of 5^t exactly when
// m times the inverse of 5^t modulo 2^32 is at most (2^32 - 1) / 5^t.
struct FiveTest {
    std::uint32_t inverse;
    std::uint32_t limit;
};
constexpr std::array<FiveTest, 11> fives = [] {
    std::array<FiveTest, 11> t{};
    std::uint32_t power = 1;
    for (FiveTest& f : t) {
        std::uint32_t inv = power;  // Newton's steps, each doubling the correct low bits
        for (int i = 0; i < 5; ++i) {
            inv *= 2 - power * inv;
        }
        f = {inv, 0xFFFFFFFF / power};
        power *= 5;
    }
    return t;
}();
// A float's m is below 2^25 even doubled, and 5^11 is above that: no m is a
// multiple of a higher power of five.
static_assert(Bound(std::uint32_t{1} << (precision + 1)) <= Bound::Raised<5>(static_cast<int>(fives.size())));

// Whether v * 10^s is an integer, for v.m below 2^32.
bool IsInteger(Binary v, int s)
{
    const auto m = static_cast<std::uint32_t>(v.m);
    // 10^s = 2^s * 5^s. A negative power of five needs that power in m.
    bool divisible = true;
    if (s < 0) {
        const auto t = static_cast<std::size_t>(-s);
        divisible = t < fives.size() && m * fives[t].inverse <= fives[t].limit;
    }
    const int twos = v.e + s;
    return divisible && (twos >= 0 || std::countr_zero(m) >= -twos);
}

// Every float whose estimate is near 1 is normal, with e from -39 to -7: the
// shift by -e that drops the fraction stays within 64 bits.
constexpr bool NearOneShiftsFit()
{
    for (int p = minExponent; p <= exponentBias; ++p) {
        const int e = BinadeExponent(p);
        if (IsNearOne(Log10Pow2(p)) && (e < -39 || e > -7)) {
            return false;
        }
    }
    return true;
}
static_assert(NearOneShiftsFit());

// v = m * 2^e rounded to six digits d * 10^(x-5), 10^5 <= d <= 10^6, ties to
// even. x comes in as floor(log10(v)) or one less, and goes out right.
std::uint32_t SixDigits(std::uint32_t m, int e, int& x)
{
    // Near 1 drop is from 7 to 39 (NearOneShiftsFit); its test only tells the
    // compiler's analysis so.
    const int drop = -e;
    if (IsNearOne(x) && drop < 64) {
        std::uint64_t n = m * tens[static_cast<std::size_t>(digitCount - 1 - x)];
        if ((n >> drop) >= 1'000'000) {
            ++x;
            n = m * tens[static_cast<std::size_t>(digitCount - 1 - x)];
        }
        return static_cast<std::uint32_t>(ShiftRounded(n, drop, false));
    }
    // Twice the value, so that the last bit of the scaled value's floor says
    // whether the fraction dropped is at least a half.
    const Binary twice = {m, e + 1};
    std::uint32_t scaled = ScaledFloor(twice, digitCount - 1 - x);
    if (scaled >= 2'000'000) {
        ++x;
        scaled = ScaledFloor(twice, digitCount - 1 - x);
    }
    const std::uint32_t d = scaled >> 1;
    const auto even = static_cast<std::uint32_t>((d & 1) == 0);
    const auto exact = static_cast<std::uint32_t>(IsInteger(twice, digitCount - 1 - x));
    return d + ((scaled & 1) & ~(even & exact));
}

// Text held in an integer, its first character in the lowest byte, so that
// digits and a point move with shifts rather than through memory. The layout
// below writes exactly six digits: three pairs, and a point among six
// characters.
using Chars = std::uint64_t;
static_assert(digitCount == 6);

// Two decimal digits at a time, as Chars.
constexpr std::array<std::uint16_t, 100> pairs = [] {
    std::array<std::uint16_t, 100> t{};
    for (unsigned i = 0; i < 100; ++i) {
        t[i] = static_cast<std::uint16_t>(('0' + i / 10) | ('0' + i % 10) << 8);
    }
    return t;
}();

// Writes all eight bytes of c; the text is as long as the caller says.
void Store(char* out, Chars c)
{
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, &c, sizeof c);
    } else {
        for (std::size_t i = 0; i < sizeof c; ++i) {
            out[i] = static_cast<char>(c >> (8 * i));
        }
    }
}

// The six characters of text with a point put in after the first `at`.
Chars InsertPoint(Chars text, int at)
{
    const Chars head = text & ((Chars{1} << (8 * at)) - 1);
    return head | Chars{'.'} << (8 * at) | (text >> (8 * at)) << (8 * (at + 1));
}

// The room each layout takes: a sign, then its text, the last store writing
// all eight bytes. Exponent notation, "d.ddddd" and a store of "e-dd", is the
// widest.
constexpr std::size_t signRoom = 1;

// 2^32 / 10^4 rounded up. Its excess, times 10^4 for the last pair of digits,
// stays below one unit of the fixed point for every d below 10^6, so each
// pair comes out whole.
constexpr std::uint64_t twoTo32 = std::uint64_t{1} << 32;
constexpr std::uint64_t tenThousandth = (twoTo32 + 9'999) / 10'000;
static_assert(999'999 * (tenThousandth * 10'000 - twoTo32) < twoTo32);
static_assert(formatMax == signRoom + 7 + sizeof(Chars));
static_assert(formatLongest == signRoom + 7 + 4);  // "-d.ddddd", "e-dd"
static_assert(signRoom + 2 + 3 + sizeof(Chars) <= formatMax);  // "0.000" and the digits

}  // namespace

char* Format(char* out, float v)
{
    const auto bits = std::bit_cast<std::uint32_t>(v);
    if ((bits >> signShift) != 0) {
        *out++ = '-';
    }
    const std::uint32_t magnitude = bits & ~(std::uint32_t{1} << signShift);
    if (magnitude == 0) {
        *out++ = '0';
        return out;
    }
    // v = m * 2^e, 2^p <= v < 2^(p+1), so x is Log10Pow2(p) or one more.
    const Binary parts = Decompose(magnitude);
    const auto m = static_cast<std::uint32_t>(parts.m);
    const int e = parts.e;
    const int p = e - 1 + static_cast<int>(std::bit_width(m));
    int x = Log10Pow2(p);
    std::uint32_t d = SixDigits(m, e, x);
    if (d == 1'000'000) {
        d = 100'000;
        ++x;
    }

    // The six digits, and how many are left once trailing zeros are dropped:
    // the first is never 0. d / 10^4 in fixed point, 32 bits after the
    // point: each multiplication of the fraction by 100 brings the next two
    // digits before it.
    constexpr std::uint64_t low32 = 0xFFFFFFFF;
    std::uint64_t y = d * tenThousandth;
    Chars digits = pairs[static_cast<std::size_t>(y >> 32)];
    y = (y & low32) * 100;
    digits |= Chars{pairs[static_cast<std::size_t>(y >> 32)]} << 16;
    y = (y & low32) * 100;
    digits |= Chars{pairs[static_cast<std::size_t>(y >> 32)]} << 32;
    constexpr Chars allZeros = 0x303030303030;
    const auto len = static_cast<std::size_t>(digitCount - std::countl_zero((digits ^ allZeros) << 16) / 8);

    // Each layout writes all six digits, and the text ends where they end.
    if (x >= 0 && x < digitCount) {
        const auto whole = static_cast<std::size_t>(x) + 1;
        Store(out, InsertPoint(digits, x + 1));
        return out + (len > whole ? len + 1 : whole);
    }
    if (x < 0 && x >= -4) {
        const auto zeros = static_cast<std::size_t>(-x - 1);
        Store(out, 0x3030302E30);  // "0.000"
        Store(out + 2 + zeros, digits);
        return out + 2 + zeros + len;
    }
    Store(out, InsertPoint(digits, 1));
    out += len > 1 ? len + 1 : 1;
    const Chars sign = x < 0 ? Chars{'-'} : Chars{'+'};
    const Chars exponent = Chars{'e'} | sign << 8 | Chars{pairs[static_cast<std::size_t>(x < 0 ? -x : x)]} << 16;
    Store(out, exponent);
    return out + 4;
}
