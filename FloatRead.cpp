// The reader: one number off a stream buffer, as `>>` reads a float in the
// classic locale, rounded to the nearest float.
//
// The usual number, a daily value (a sign, up to 19 digits with a point, no
// exponent), is read in place off bytes in memory in one pass, and goes to
// the direct path below (ScanPlain); the program's file buffer holds such
// numbers whole but at the end of a read. Any other is scanned off a stream
// buffer, the sign, the digits and the exponent one character at a time.
// The first 19 significant digits go into a 64-bit integer w, the next ones
// up to 120 into a text buffer, and past those only whether one was not
// zero: every midpoint between two floats has at most 113 significant digits,
// so beyond 120 digits nothing but that can tip the rounding.
//
// The value is then D * 10^e, D the kept digits, and it is rounded to the
// nearest float, ties to even, with integer arithmetic only. First the
// first digit's power of ten: from 10^39 up the value overflows, below
// 10^-46 it rounds to 0. Between them, one of three paths:
//  - Direct, for up to 19 digits with e from -10 to 19, with 64-bit integers:
//    for e >= 0 the product D * 10^e, exact while it fits in 64 bits; for
//    e < 0 the quotient of D, shifted to the top bit, by 10^-e, which keeps
//    at least 30 bits, with the remainder as a sticky bit. Either way one
//    rounding of an exact value, or of a floor with its sticky bit, to 24
//    bits: the nearest float.
//  - Scaled, for up to 19 digits with any other e: D times 10^e truncated to
//    64 bits, in one 64-by-64-bit multiplication. The product's high half
//    is the value's top bits, too low by less than 2 units of its last
//    place, so rounding it is exact unless the bits it drops lie within 2
//    units below the halfway point; then, and for results beside the
//    smallest subnormal, the exact path decides.
//  - Exact, for the rest (more than 19 digits, a trailing 1 standing for
//    dropped digits that were not zero): the scaled path's result for the
//    first 19 digits lies within a float or two of the nearest float, and
//    comparing D * 10^e with the midpoints beside it, all as integers of up
//    to 640 bits, steps to it.
// The bounds these rest on (the longest midpoint against the digits kept, the
// exact comparisons' width, the direct path's ranges) are checked below by
// static_assert; tests/exhaustive/every_float.cpp reads every float's texts
// and the midpoints between every two neighbours.
//
// Known techniques, by the names they are found under: Clinger's fast path
// (the direct path, here with integers where he used floating point); a
// power of ten truncated to 64 bits and the error bound of the product, as in
// Lemire's fast_float ("Number Parsing at a Gigabyte per Second"); and the
// big-integer comparison with the halfway point between two floats, as in
// Clinger's Algorithm R and fast_float's digit comparison.

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <string_view>

#include "FloatBits.h"
#include "FloatText.h"
#include "FloatWide.h"

namespace {

using namespace floatbits;

// q * 2^last as a float's bits, for q up to 2^24: a normal float when q has
// 24 bits, a subnormal or 0 when last is the smallest subnormal's exponent.
// The hidden bit adds itself to the exponent field, so a q that rounding
// carried to 2^24 (or a subnormal's to 2^23) comes out as the next power of
// two, the float it rounded to.
std::uint32_t Compose(std::uint64_t q, int last)
{
    return static_cast<std::uint32_t>(q) + (static_cast<std::uint32_t>(last - minExponent) << fractionBits);
}

// v rounded to the nearest float, ties to even; sticky says that the exact
// value lies a little above v. The result must be a normal float.
float RoundBinary(Binary v, bool sticky)
{
    const int extra = static_cast<int>(std::bit_width(v.m)) - precision;
    if (extra > 0) {
        return std::bit_cast<float>(Compose(ShiftRounded(v.m, extra, sticky), v.e + extra));
    }
    return std::bit_cast<float>(Compose(v.m << -extra, v.e + extra));
}

// The direct path's exponents. Below 0, w moved to the top bit is divided by
// at most 10^10, under 2^34, which leaves a quotient of at least 30 bits:
// more than a float's 24 and a rounding bit. The results, from 10^-10 to
// 2^64, are all normal floats.
constexpr std::int64_t directMinE = -10;
constexpr std::int64_t directMaxE = 19;
static_assert(64 - std::bit_width(tens[-directMinE]) >= 30 && 30 > precision + 1);
static_assert(directMaxE + 1 == static_cast<std::int64_t>(tens.size()));

// Digits that always fit in 64 bits: 10^19 - 1 does, and 10^20 - 1 does not.
constexpr std::size_t wordDigits = tens.size() - 1;

// w * 10^e for w > 0 rounded to the nearest float, if e is in the direct
// path's range and, for e >= 0, the product fits in 64 bits. False elsewhere.
bool Direct(std::uint64_t w, std::int64_t e, float& v)
{
    if (e >= 0) {
        if (e > directMaxE) {
            return false;
        }
        const std::uint64_t p = tens[static_cast<std::size_t>(e)];
        if (w > std::numeric_limits<std::uint64_t>::max() / p) {
            return false;
        }
        v = RoundBinary({w * p, 0}, false);
        return true;
    }
    if (e < directMinE) {
        return false;
    }
    const int k = std::countl_zero(w);
    const std::uint64_t top = w << k;
    const std::uint64_t p = tens[static_cast<std::size_t>(-e)];
    v = RoundBinary({top / p, -k}, top % p != 0);
    return true;
}

// The first digit's powers of ten where the result is not fixed: from 10^39
// up every value lies above the largest float's upper midpoint, 2^128 -
// 2^103, and below 10^-46 every value lies below the smallest subnormal's
// lower midpoint, 2^-150.
constexpr std::int64_t minLead = -46;
constexpr std::int64_t maxLead = 38;
static_assert(Wide<5>::Raised<2>(exponentBias + 1) <= Wide<5>::Raised<10>(maxLead + 1));
static_assert(Wide<5>::Raised<2>(1 - minExponent) <= Wide<5>::Raised<10>(-minLead));

// A float's bits as an integer: the positive floats in order, 0 first and
// infinity (as 2^128, the float after the largest) last.
constexpr std::uint32_t infinityBits = exponentMask << fractionBits;

// 10^e rounded down to 64 bits, for every e the scaled path takes: the first
// digit's power from minLead to maxLead, less up to 18 for the digits after it.
constexpr int minPower = static_cast<int>(minLead) - static_cast<int>(wordDigits - 1);
constexpr int maxPower = static_cast<int>(maxLead);
constexpr auto powers = PowersOfTen<minPower, maxPower>(false);
static_assert(minPower == -64 && maxPower == 38);
static_assert(powers[static_cast<std::size_t>(-minPower)].p == std::uint64_t{1} << 63);  // 10^0

// The 128-bit product a * b, in two halves.
struct Product {
    std::uint64_t hi;
    std::uint64_t lo;
};
Product Multiply(std::uint64_t a, std::uint64_t b)
{
    constexpr std::uint64_t low32 = 0xFFFFFFFF;
    const std::uint64_t ll = (a & low32) * (b & low32);
    const std::uint64_t lh = (a & low32) * (b >> 32);
    const std::uint64_t hl = (a >> 32) * (b & low32);
    const std::uint64_t hh = (a >> 32) * (b >> 32);
    const std::uint64_t mid = (ll >> 32) + (lh & low32) + (hl & low32);
    return {hh + (lh >> 32) + (hl >> 32) + (mid >> 32), mid << 32 | (ll & low32)};
}

// w * 10^e for w > 0 and e from minPower to maxPower, rounded to the nearest
// float, as bits (infinityBits if it overflows). The approximation is taken
// when it cannot be decided this way; `certain` says which.
std::uint32_t Scaled(std::uint64_t w, std::int64_t e, bool& certain)
{
    const Ten64& t = powers[static_cast<std::size_t>(e - minPower)];
    const int k = std::countl_zero(w);
    const std::uint64_t hi = Multiply(w << k, t.p).hi;
    // 10^e = (t.p + d) * 2^t.b with 0 <= d < 1, so the value is
    // (hi + (lo + (w << k) * d) / 2^64) * 2^unit, lo the product's low half:
    // hi, and less than 2 more.
    const int unit = t.b - k + 64;
    const auto width = static_cast<int>(std::bit_width(hi));  // 63 or 64: both factors are at least 2^63
    const int last = std::max(unit + width - precision, minExponent);
    const int drop = last - unit;  // at least 39
    if (drop >= 64) {
        // A few times the smallest subnormal at most, so rare that the exact
        // path may take it, from 0.
        certain = false;
        return 0;
    }
    const std::uint64_t rest = hi & ((std::uint64_t{1} << drop) - 1);
    const std::uint64_t half = std::uint64_t{1} << (drop - 1);
    // The dropped part is rest and less than 2 more: below the half if rest
    // is 2 or more below it, above if rest is past it.
    certain = rest + 1 != half && rest != half;
    const std::uint64_t q = (hi >> drop) + static_cast<std::uint64_t>(rest >= half);
    return std::min(Compose(q, last), infinityBits);
}

// The digits kept, below 10^121, times 10^e, compared with the midpoints
// between floats near it.
using Exact = Wide<20>;

// The most significant digits the reader keeps: past them only whether some
// digit is not zero can tip the rounding (see Number).
constexpr std::size_t kept = 120;

// The longest midpoint between two floats, (2m + 1) * 2^(e - 1): for e < 1 it
// is (2m + 1) * 5^(1 - e) digits before 10^(e - 1), with no trailing zero,
// longest for the largest m at the smallest e; for e >= 1 an integer below
// 2^129. Its digits must lie within the kept ones, with one to spare for a
// text whose first digit stands a place before the midpoint's.
constexpr int LongestMidpointDigits()
{
    Exact n = Exact::Raised<5>(1 - minExponent);
    n.Multiply((std::uint32_t{1} << (precision + 1)) - 1);
    int digits = 0;
    for (; n.BitWidth() > 0; ++digits) {
        n.Divide(10);
    }
    return digits;
}
static_assert(LongestMidpointDigits() == 113 && LongestMidpointDigits() < static_cast<int>(kept));

// CompareWithMidpoint makes d * 5^e or (2m + 1) * 5^-e, then shifts the
// smaller side to the other's scale. The unshifted sides are below 10^121 and
// 2^25 * 5^166 (the first digit at 10^-46, the last 120 places on), and the
// two sides lie within a factor of 2^8 of each other: the candidate's
// midpoints lie within a few floats of the value, or a few subnormals from 0.
constexpr int exactSlack = 8;
static_assert(Exact::Raised<10>(static_cast<int>(kept) + 1).BitWidth() + exactSlack <= Exact::width);
static_assert(Exact::Raised<5>(static_cast<int>(kept) - static_cast<int>(minLead)).BitWidth() + precision + 1 + exactSlack <=
              Exact::width);

// -1, 0 or 1 as d * 10^e is below, at or above the midpoint between the
// float with these bits and the next.
int CompareWithMidpoint(const Exact& d, std::int64_t e, std::uint32_t bits)
{
    const auto [m, b] = Decompose(bits);
    // Against (2m + 1) * 2^(b - 1): both sides times 2^(1 - b) and 5^-e where negative.
    Exact lhs = d;
    Exact rhs(2 * m + 1);
    const std::int64_t twos = e - (b - 1);
    if (e >= 0) {
        lhs.MultiplyPowerOf5(static_cast<int>(e));
    } else {
        rhs.MultiplyPowerOf5(static_cast<int>(-e));
    }
    if (twos >= 0) {
        lhs.ShiftLeft(static_cast<int>(twos));
    } else {
        rhs.ShiftLeft(static_cast<int>(-twos));
    }
    return Compare(lhs, rhs);
}

// Steps from a candidate within a few floats of d * 10^e to the nearest
// float, ties to the even one, by the midpoints beside it.
std::uint32_t Nearest(const Exact& d, std::int64_t e, std::uint32_t bits)
{
    const auto roundsUp = [&](std::uint32_t k) {
        const int c = CompareWithMidpoint(d, e, k);
        return c > 0 || (c == 0 && (k & 1) != 0);
    };
    while (bits < infinityBits && roundsUp(bits)) {
        ++bits;
    }
    while (bits > 0 && !roundsUp(bits - 1)) {
        --bits;
    }
    return bits;
}

using Traits = std::streambuf::traits_type;

bool IsEnd(int c)
{
    return Traits::eq_int_type(c, Traits::eof());
}

// Whitespace in the classic locale.
bool IsSpace(int c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsDigit(int c)
{
    return c >= '0' && c <= '9';
}

// A number's digits and exponent, kept in a fixed space. Every midpoint
// between two neighbouring floats has at most 113 significant digits, so past
// the first 120 only whether some digit is not zero can tip the rounding: a
// trailing 1 stands for them all. The first 19 digits are kept as an integer,
// which converts directly when the exponent is small; the others as text.
// The text buffer is read only as far as it was written, so it is left unset.
class Number {  // NOLINT(cppcoreguidelines-pro-type-member-init)
public:
    [[nodiscard]] bool HasDigits() const { return seen; }

    // Takes a run of digits from in, the first of them c, and returns the
    // character after them. The count and the integer stay in registers
    // while the run lasts.
    int AddDigits(std::streambuf& in, int c, bool fraction)
    {
        std::size_t k = n;
        std::uint64_t v = w;
        std::int64_t sh = shift;
        for (; IsDigit(c); c = in.snextc()) {
            seen = true;
            if (k < wordDigits) {
                v = v * 10 + static_cast<std::uint64_t>(c - '0');
                // Leading zeros only place the point.
                k += v != 0 ? 1 : 0;
            } else if (k < kept) {
                buf[k++] = static_cast<char>(c);
            } else {
                sticky = sticky || c != '0';
                ++sh;  // a dropped digit still counts a power of ten
            }
            if (fraction) {
                --sh;
            }
        }
        n = k;
        w = v;
        shift = sh;
        return c;
    }

    void NegateExponent() { expSign = -1; }

    void AddExponentDigit(int c)
    {
        // Past 10^17 the exponent can only say "far out of range": the
        // digits that could offset it would fill a file of 100 petabytes.
        // The sum with shift, a count of digits, then still fits in 64 bits.
        if (exp < maxExponent) {
            exp = exp * 10 + (c - '0');
        }
    }

    // Rounds to the nearest float; false if that lies beyond the float range,
    // and v is then the largest float of that sign.
    bool Convert(bool negative, float& v)
    {
        float m = 0;
        bool inRange = true;
        if (n > 0) {
            const std::int64_t e = shift + expSign * exp;
            if (n > wordDigits || !Direct(w, e, m)) {
                inRange = ScaledOrExact(e, m);
            }
        }
        v = negative ? -m : m;
        return inRange;
    }

private:
    // The paths after the direct one: by the first digit's power of ten,
    // then scaled, or exact where that cannot tell.
    bool ScaledOrExact(std::int64_t e, float& m) const
    {
        const std::int64_t lead = e + static_cast<std::int64_t>(n) - 1;
        std::uint32_t bits = infinityBits;
        if (lead < minLead) {
            bits = 0;
        } else if (lead <= maxLead) {
            // The first 19 digits, or all of them.
            const std::int64_t wordExponent = lead - static_cast<std::int64_t>(std::min(n, wordDigits)) + 1;
            bool certain = false;
            bits = Scaled(w, wordExponent, certain);
            if (n > wordDigits || !certain) {
                bits = ExactBits(e, bits);
            }
        }
        if (bits >= infinityBits) {
            m = std::numeric_limits<float>::max();
            return false;
        }
        m = std::bit_cast<float>(bits);
        return true;
    }

    // All the digits kept, and a trailing 1 for those dropped that were not
    // zero, as an integer; the nearest float from the candidate.
    [[nodiscard]] std::uint32_t ExactBits(std::int64_t e, std::uint32_t candidate) const
    {
        Exact d(w);
        for (std::size_t i = wordDigits; i < n; ++i) {
            d.AddDigit(static_cast<std::uint32_t>(buf[i] - '0'));
        }
        if (sticky) {
            d.AddDigit(1);
            --e;
        }
        return Nearest(d, e, candidate);
    }

    std::array<char, kept> buf;       // the digits after the first 19, from index 19
    std::size_t n = 0;                // significant digits kept
    std::uint64_t w = 0;              // the first 19 of them
    bool seen = false;                // any digit at all, zeros too
    bool sticky = false;              // a dropped digit was not zero
    std::int64_t shift = 0;           // the value is digits * 10^(shift + expSign * exp)
    std::int64_t expSign = 1;
    std::int64_t exp = 0;
    static constexpr std::int64_t maxExponent = 100'000'000'000'000'000;
};

// The usual number, a daily value, in one pass over bytes in memory: an
// optional sign, up to 19 digits with at most one point among them, no
// exponent, and after it, before end, a character that ends it. Such a
// number is a case of the rules below, and converts on the direct path when
// its fraction has at most 10 digits. The byte at end ends every number, so
// the loops need no other bound. Returns where the number ends, having set
// df; or, for anything else, null, leaving df for the rules below.
const char* Plain(const char* p, const char* end, float& df)
{
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') {
        ++p;
    }
    std::uint64_t w = 0;  // wraps past 19 digits, and is then not used
    const char* q = p;
    for (; IsDigit(*q); ++q) {
        w = w * 10 + static_cast<std::uint64_t>(*q - '0');
    }
    auto digits = static_cast<std::size_t>(q - p);
    std::int64_t e = 0;
    if (*q == '.') {
        const char* const fraction = ++q;
        for (; IsDigit(*q); ++q) {
            w = w * 10 + static_cast<std::uint64_t>(*q - '0');
        }
        e = fraction - q;
        digits += static_cast<std::size_t>(q - fraction);
    }
    if (digits == 0 || digits > wordDigits || q == end || *q == 'e' || *q == 'E') {
        return nullptr;
    }
    float m = 0;
    if (w != 0 && !Direct(w, e, m)) {
        return nullptr;
    }
    df = negative ? -m : m;
    return q;
}

// Digits with at most one decimal point. Returns the character after them.
int ScanDigits(std::streambuf& in, int c, Number& num)
{
    c = num.AddDigits(in, c, false);
    if (c == '.') {
        c = num.AddDigits(in, in.snextc(), true);
    }
    return c;
}

// What follows an exponent mark: an optional sign and digits. Leaves in c the
// character after them and returns whether there was a digit.
bool ScanExponent(std::streambuf& in, int& c, Number& num)
{
    c = in.snextc();
    if (c == '+' || c == '-') {
        if (c == '-') {
            num.NegateExponent();
        }
        c = in.snextc();
    }
    bool any = false;
    for (; IsDigit(c); c = in.snextc()) {
        any = true;
        num.AddExponentDigit(c);
    }
    return any;
}

}  // namespace

// The rules are those of the standard library's float extraction: an optional
// sign, digits with at most one decimal point, and an exponent mark only after
// a digit, itself with an optional sign. What was taken must then form a whole
// number, or the result is 0 and a failure.
std::ios_base::iostate Scan(std::streambuf& in, float& df)
{
    int c = in.sgetc();
    while (IsSpace(c)) {
        c = in.snextc();
    }
    if (IsEnd(c)) {
        return std::ios::eofbit | std::ios::failbit;
    }
    const bool negative = c == '-';
    if (c == '+' || c == '-') {
        c = in.snextc();
    }
    Number num;
    c = ScanDigits(in, c, num);
    bool whole = num.HasDigits();
    if (whole && (c == 'e' || c == 'E')) {
        whole = ScanExponent(in, c, num);
    }

    std::ios_base::iostate st = IsEnd(c) ? std::ios::eofbit : std::ios::goodbit;
    if (!whole) {
        df = 0;
        st |= std::ios::failbit;
    } else if (!num.Convert(negative, df)) {
        st |= std::ios::failbit;
    }
    return st;
}

std::size_t ScanPlain(NulEnded text, float& df)
{
    const char* const start = text.data();
    const char* p = start;
    while (IsSpace(Traits::to_int_type(*p))) {
        ++p;
    }
    const char* const stop = Plain(p, text.end(), df);
    return stop != nullptr ? static_cast<std::size_t>(stop - start) : 0;
}
