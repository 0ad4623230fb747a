// The reader: one number off a stream buffer, as `>>` reads a float in the
// classic locale, rounded to the nearest float.
//
// Scanning takes the sign, the digits and the exponent one character at a
// time. The first 19 significant digits go into a 64-bit integer w, the next
// ones up to 120 into a text buffer, and past those only whether one was not
// zero: every midpoint between two floats has at most 113 significant digits,
// so beyond 120 digits nothing but that can tip the rounding.
//
// The value is then w * 10^e, and it is converted by one of two paths:
//  - Direct, for up to 19 digits with e from -10 to 19, with 64-bit integers:
//    for e >= 0 the product w * 10^e, exact while it fits in 64 bits; for
//    e < 0 the quotient of w, shifted to the top bit, by 10^-e, which keeps
//    at least 30 bits, with the remainder as a sticky bit. Either way one
//    rounding of an exact value, or of a floor with its sticky bit, to 24
//    bits: the nearest float.
//  - Slow, for the rest, through std::from_chars on the kept digits as text.
//    A trailing digit 1 stands for the dropped digits that were not zero.

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "FloatBits.h"
#include "FloatText.h"

namespace {

using namespace floatbits;

// v rounded to the nearest float, ties to even; sticky says that the exact
// value lies a little above v. The result must be a normal float.
float Round(Binary v, bool sticky)
{
    const auto width = static_cast<int>(std::bit_width(v.m));
    std::uint64_t mant = v.m;
    int b = v.e;
    if (width > precision) {
        const int drop = width - precision;
        mant = ShiftRounded(v.m, drop, sticky);
        b += drop;
        if (mant == std::uint64_t{1} << precision) {
            mant >>= 1;
            ++b;
        }
    } else {
        mant <<= precision - width;
        b -= precision - width;
    }
    // mant * 2^b with mant in [2^23, 2^24): the exponent field is b + fieldOffset.
    const auto field = static_cast<std::uint32_t>(b + fieldOffset);
    return std::bit_cast<float>(field << fractionBits | (static_cast<std::uint32_t>(mant) & fractionMask));
}

// The direct path's exponents. Below 0, w moved to the top bit is divided by
// at most 10^10, under 2^34, which leaves a quotient of at least 30 bits:
// more than a float's 24 and a rounding bit. The results, from 10^-10 to
// 2^64, are all normal floats.
constexpr std::int64_t directLow = -10;
constexpr std::int64_t directHigh = 19;
static_assert(64 - std::bit_width(tens[-directLow]) >= 30 && 30 > precision + 1);
static_assert(directHigh + 1 == static_cast<std::int64_t>(tens.size()));

// Digits that always fit in 64 bits: 10^19 - 1 does, and 10^20 - 1 does not.
constexpr std::size_t wordDigits = tens.size() - 1;

// w * 10^e for w > 0 rounded to the nearest float, if e is in the direct
// path's range and, for e >= 0, the product fits in 64 bits. False elsewhere.
bool Direct(std::uint64_t w, std::int64_t e, float& v)
{
    if (e >= 0) {
        if (e > directHigh || w > std::numeric_limits<std::uint64_t>::max() / tens[e]) {
            return false;
        }
        v = Round({w * tens[e], 0}, false);
        return true;
    }
    if (e < directLow) {
        return false;
    }
    const int k = std::countl_zero(w);
    const std::uint64_t top = w << k;
    const std::uint64_t p = tens[-e];
    v = Round({top / p, -k}, top % p != 0);
    return true;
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
        // Past a billion the exponent can only say "far out of range".
        if (exp < 1'000'000'000) {
            exp = exp * 10 + (c - '0');
        }
    }

    // Rounds to the nearest float; false if that lies beyond the float range.
    bool Convert(bool negative, float& v)
    {
        float m = 0;
        bool inRange = true;
        if (n > 0) {
            const std::int64_t e = shift + expSign * exp;
            if (n > wordDigits || !Direct(w, e, m)) {
                inRange = Slow(e, m);
            }
        }
        v = negative ? -m : m;
        return inRange;
    }

private:
    // Any number of digits and any exponent, through std::from_chars on the
    // digits as text.
    bool Slow(std::int64_t e, float& m)
    {
        // w holds the first digits, the first of them not 0.
        std::to_chars(buf.data(), buf.data() + std::min(n, wordDigits), w);
        std::size_t len = n;
        if (sticky) {
            buf[len++] = '1';
            --e;
        }
        // The digits stay below 10^121, so no exponent past these bounds
        // can change the result.
        constexpr std::int64_t far = 100'000;
        e = std::clamp(e, -far, far);
        const std::int64_t lead = e + static_cast<std::int64_t>(len) - 1;  // power of ten of the first digit
        buf[len++] = 'e';
        const char* const last = std::to_chars(buf.data() + len, buf.data() + buf.size(), e).ptr;
        const auto r = std::from_chars(buf.data(), last, m);
        // Out of range leaves m alone, for overflow and underflow alike;
        // the first digit's power of ten tells which.
        bool inRange = true;
        if (r.ec == std::errc::result_out_of_range) {
            inRange = lead < 0;
        }
        inRange = inRange && !std::isinf(m);
        if (!inRange) {
            m = std::numeric_limits<float>::max();
        }
        return inRange;
    }

    static constexpr std::size_t kept = 120;
    std::array<char, kept + 16> buf;  // digits as text (the first 19 only if needed), then "e-100000"
    std::size_t n = 0;                // significant digits kept
    std::uint64_t w = 0;              // the first 19 of them
    bool seen = false;                // any digit at all, zeros too
    bool sticky = false;              // a dropped digit was not zero
    std::int64_t shift = 0;           // the value is digits * 10^(shift + expSign * exp)
    std::int64_t expSign = 1;
    std::int64_t exp = 0;
};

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