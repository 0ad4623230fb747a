#include "FloatText.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

// Powers of ten up to 10^19, for integers that fit in 64 bits.
constexpr std::array<std::uint64_t, 20> tens = [] {
    std::array<std::uint64_t, 20> t{};
    std::uint64_t p = 1;
    for (std::uint64_t& x : t) {
        x = p;
        p *= 10;
    }
    return t;
}();

// n / 2^drop, 0 < drop < 64, rounded to the nearest integer, ties to even;
// sticky says that the exact value lies a little above n. Counted, not
// branched on: the rest falls at random.
std::uint64_t ShiftRounded(std::uint64_t n, int drop, bool sticky)
{
    const std::uint64_t q = n >> drop;
    const std::uint64_t rest = n & ((std::uint64_t{1} << drop) - 1);
    const std::uint64_t half = std::uint64_t{1} << (drop - 1);
    const auto above = static_cast<std::uint64_t>(rest > half);
    const auto onHalf = static_cast<std::uint64_t>(rest == half);
    return q + (above | (onHalf & (static_cast<std::uint64_t>(sticky) | (q & 1))));
}

// A value m * 2^e, m > 0.
struct Binary {
    std::uint64_t m;
    int e;
};

// v rounded to the nearest float, ties to even; sticky says that the exact
// value lies a little above v. The result must be a normal float.
float Round(Binary v, bool sticky)
{
    const auto width = static_cast<int>(std::bit_width(v.m));
    std::uint64_t mant = v.m;
    int b = v.e;
    if (width > 24) {
        const int drop = width - 24;
        mant = ShiftRounded(v.m, drop, sticky);
        b += drop;
        if (mant == std::uint64_t{1} << 24) {
            mant >>= 1;
            ++b;
        }
    } else {
        mant <<= 24 - width;
        b -= 24 - width;
    }
    // mant * 2^b with mant in [2^23, 2^24): the biased exponent is b + 150.
    const auto field = static_cast<std::uint32_t>(b + 150);
    return std::bit_cast<float>(field << 23 | (static_cast<std::uint32_t>(mant) & 0x7FFFFF));
}

// w * 10^e for w > 0, rounded to the nearest float, where that is quick to do
// exactly with 64-bit integers: the product itself when it fits in 64 bits, or
// a quotient of at least 30 bits with a sticky remainder. False elsewhere.
bool Direct(std::uint64_t w, std::int64_t e, float& v)
{
    if (e >= 0) {
        if (e >= static_cast<std::int64_t>(tens.size()) || w > std::numeric_limits<std::uint64_t>::max() / tens[e]) {
            return false;
        }
        v = Round({w * tens[e], 0}, false);
        return true;
    }
    if (e < -10) {
        return false;
    }
    // w moved to the top bit, over 10^10 < 2^34 at most.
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
            if (k < 19) {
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
            if (n > 19 || !Direct(w, e, m)) {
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
        std::to_chars(buf.data(), buf.data() + std::min<std::size_t>(n, 19), w);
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

// 10^s as p * 2^b, p rounded up to 64 bits (exact up to 10^27), for every
// scale s that brings a float's first six digits before the point.
struct Power {
    std::uint64_t p;
    int b;
};
constexpr int minScale = -33;
constexpr std::array<Power, 84> powers = {{
    {0xA6274BBDD0FADD62, -173},  // 10^-33
    {0xCFB11EAD453994BB, -170},  // 10^-32
    {0x81CEB32C4B43FCF5, -166},  // 10^-31
    {0xA2425FF75E14FC32, -163},  // 10^-30
    {0xCAD2F7F5359A3B3F, -160},  // 10^-29
    {0xFD87B5F28300CA0E, -157},  // 10^-28
    {0x9E74D1B791E07E49, -153},  // 10^-27
    {0xC612062576589DDB, -150},  // 10^-26
    {0xF79687AED3EEC552, -147},  // 10^-25
    {0x9ABE14CD44753B53, -143},  // 10^-24
    {0xC16D9A0095928A28, -140},  // 10^-23
    {0xF1C90080BAF72CB2, -137},  // 10^-22
    {0x971DA05074DA7BEF, -133},  // 10^-21
    {0xBCE5086492111AEB, -130},  // 10^-20
    {0xEC1E4A7DB69561A6, -127},  // 10^-19
    {0x9392EE8E921D5D08, -123},  // 10^-18
    {0xB877AA3236A4B44A, -120},  // 10^-17
    {0xE69594BEC44DE15C, -117},  // 10^-16
    {0x901D7CF73AB0ACDA, -113},  // 10^-15
    {0xB424DC35095CD810, -110},  // 10^-14
    {0xE12E13424BB40E14, -107},  // 10^-13
    {0x8CBCCC096F5088CC, -103},  // 10^-12
    {0xAFEBFF0BCB24AAFF, -100},  // 10^-11
    {0xDBE6FECEBDEDD5BF, -97},  // 10^-10
    {0x89705F4136B4A598, -93},  // 10^-9
    {0xABCC77118461CEFD, -90},  // 10^-8
    {0xD6BF94D5E57A42BD, -87},  // 10^-7
    {0x8637BD05AF6C69B6, -83},  // 10^-6
    {0xA7C5AC471B478424, -80},  // 10^-5
    {0xD1B71758E219652C, -77},  // 10^-4
    {0x83126E978D4FDF3C, -73},  // 10^-3
    {0xA3D70A3D70A3D70B, -70},  // 10^-2
    {0xCCCCCCCCCCCCCCCD, -67},  // 10^-1
    {0x8000000000000000, -63},  // 10^0
    {0xA000000000000000, -60},  // 10^1
    {0xC800000000000000, -57},  // 10^2
    {0xFA00000000000000, -54},  // 10^3
    {0x9C40000000000000, -50},  // 10^4
    {0xC350000000000000, -47},  // 10^5
    {0xF424000000000000, -44},  // 10^6
    {0x9896800000000000, -40},  // 10^7
    {0xBEBC200000000000, -37},  // 10^8
    {0xEE6B280000000000, -34},  // 10^9
    {0x9502F90000000000, -30},  // 10^10
    {0xBA43B74000000000, -27},  // 10^11
    {0xE8D4A51000000000, -24},  // 10^12
    {0x9184E72A00000000, -20},  // 10^13
    {0xB5E620F480000000, -17},  // 10^14
    {0xE35FA931A0000000, -14},  // 10^15
    {0x8E1BC9BF04000000, -10},  // 10^16
    {0xB1A2BC2EC5000000, -7},  // 10^17
    {0xDE0B6B3A76400000, -4},  // 10^18
    {0x8AC7230489E80000, 0},  // 10^19
    {0xAD78EBC5AC620000, 3},  // 10^20
    {0xD8D726B7177A8000, 6},  // 10^21
    {0x878678326EAC9000, 10},  // 10^22
    {0xA968163F0A57B400, 13},  // 10^23
    {0xD3C21BCECCEDA100, 16},  // 10^24
    {0x84595161401484A0, 20},  // 10^25
    {0xA56FA5B99019A5C8, 23},  // 10^26
    {0xCECB8F27F4200F3A, 26},  // 10^27
    {0x813F3978F8940985, 30},  // 10^28
    {0xA18F07D736B90BE6, 33},  // 10^29
    {0xC9F2C9CD04674EDF, 36},  // 10^30
    {0xFC6F7C4045812297, 39},  // 10^31
    {0x9DC5ADA82B70B59E, 43},  // 10^32
    {0xC5371912364CE306, 46},  // 10^33
    {0xF684DF56C3E01BC7, 49},  // 10^34
    {0x9A130B963A6C115D, 53},  // 10^35
    {0xC097CE7BC90715B4, 56},  // 10^36
    {0xF0BDC21ABB48DB21, 59},  // 10^37
    {0x96769950B50D88F5, 63},  // 10^38
    {0xBC143FA4E250EB32, 66},  // 10^39
    {0xEB194F8E1AE525FE, 69},  // 10^40
    {0x92EFD1B8D0CF37BF, 73},  // 10^41
    {0xB7ABC627050305AE, 76},  // 10^42
    {0xE596B7B0C643C71A, 79},  // 10^43
    {0x8F7E32CE7BEA5C70, 83},  // 10^44
    {0xB35DBF821AE4F38C, 86},  // 10^45
    {0xE0352F62A19E306F, 89},  // 10^46
    {0x8C213D9DA502DE46, 93},  // 10^47
    {0xAF298D050E4395D7, 96},  // 10^48
    {0xDAF3F04651D47B4D, 99},  // 10^49
    {0x88D8762BF324CD10, 103},  // 10^50
}};

// floor(v * 10^s) for v.m below 2^25, when the result has at most 22 bits.
// The table's rounding up cannot lift an exact integer result; that it never
// lifts a result just below an integer past it is checked on every float.
std::uint32_t ScaledFloor(Binary v, int s)
{
    const Power& t = powers[static_cast<std::size_t>(s - minScale)];
    const std::uint64_t lo = (t.p & 0xFFFFFFFF) * v.m;
    const std::uint64_t hi = (t.p >> 32) * v.m;
    // The product is mid * 2^32 plus the low half of lo, which the shift drops.
    const std::uint64_t mid = hi + (lo >> 32);
    return static_cast<std::uint32_t>(mid >> (-(v.e + t.b) - 32));
}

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

// Whether v * 10^s is an integer, for v.m below 2^32.
bool IsInteger(Binary v, int s)
{
    const auto m = static_cast<std::uint32_t>(v.m);
    // 10^s = 2^s * 5^s. A negative power of five needs that power in m, and
    // m < 5^11.
    bool fives_ok = true;
    if (s < 0) {
        const auto t = static_cast<std::size_t>(-s);
        fives_ok = t < fives.size() && m * fives[t].inverse <= fives[t].limit;
    }
    const int twos = v.e + s;
    return fives_ok && (twos >= 0 || std::countr_zero(m) >= -twos);
}

// v = m * 2^e rounded to six digits d * 10^(x-5), 10^5 <= d <= 10^6, ties to
// even. x comes in as floor(log10(v)) or one less, and goes out right.
std::uint32_t SixDigits(std::uint32_t m, int e, int& x)
{
    // Near 1, where daily values lie, 10^(5-x) is an integer below 2^34 and
    // v * 10^(5-x) = m * 10^(5-x) * 2^e is exact in 64 bits. There e is from
    // -40 to -4, which the test on drop only states.
    const int drop = -e;
    if (x >= -5 && x <= 4 && drop < 64) {
        std::uint64_t n = m * tens[static_cast<std::size_t>(5 - x)];
        if ((n >> drop) >= 1'000'000) {
            ++x;
            n = m * tens[static_cast<std::size_t>(5 - x)];
        }
        return static_cast<std::uint32_t>(ShiftRounded(n, drop, false));
    }
    // Elsewhere through the table. Twice the value, so that the last bit of
    // the scaled value's floor says whether the fraction dropped is at least
    // a half.
    const Binary twice = {m, e + 1};
    std::uint32_t scaled = ScaledFloor(twice, 5 - x);
    if (scaled >= 2'000'000) {
        ++x;
        scaled = ScaledFloor(twice, 5 - x);
    }
    const std::uint32_t d = scaled >> 1;
    const auto even = static_cast<std::uint32_t>((d & 1) == 0);
    const auto exact = static_cast<std::uint32_t>(IsInteger(twice, 5 - x));
    return d + ((scaled & 1) & ~(even & exact));
}

// Text held in an integer, its first character in the lowest byte, so that
// digits and a point move with shifts rather than through memory.
using Chars = std::uint64_t;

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

// The value is rounded to six digits d * 10^(x-5), 10^5 <= d < 10^6, ties to
// even, as printf rounds. Then, as "%g" does: fixed notation when
// -4 <= x < 6, else exponent notation, trailing zeros dropped either way.
char* Format(char* out, float v)
{
    const auto bits = std::bit_cast<std::uint32_t>(v);
    if ((bits >> 31) != 0) {
        *out++ = '-';
    }
    const std::uint32_t field = (bits >> 23) & 0xFF;
    const std::uint32_t frac = bits & 0x7FFFFF;
    if (field == 0 && frac == 0) {
        *out++ = '0';
        return out;
    }
    // v = m * 2^e, 2^p <= v < 2^(p+1), so x is floor(p * log10(2)) or one more.
    const std::uint32_t m = field == 0 ? frac : frac | 0x800000;
    const int e = field == 0 ? -149 : static_cast<int>(field) - 150;
    const int p = e - 1 + static_cast<int>(std::bit_width(m));
    int x = (p * 1233) >> 12;
    std::uint32_t d = SixDigits(m, e, x);
    if (d == 1'000'000) {
        d = 100'000;
        ++x;
    }

    // The six digits, and how many are left once trailing zeros are dropped:
    // the first is never 0.
    // d / 10^4 in fixed point, 32 bits after the point: each multiplication
    // of the fraction by 100 brings the next two digits before it.
    constexpr std::uint64_t low32 = 0xFFFFFFFF;
    std::uint64_t y = d * std::uint64_t{429'497};  // 2^32 / 10^4, rounded up
    Chars digits = pairs[y >> 32];
    y = (y & low32) * 100;
    digits |= Chars{pairs[y >> 32]} << 16;
    y = (y & low32) * 100;
    digits |= Chars{pairs[y >> 32]} << 32;
    constexpr Chars allZeros = 0x303030303030;
    const auto len = static_cast<std::size_t>(6 - std::countl_zero((digits ^ allZeros) << 16) / 8);

    // Each layout writes all six digits, and the text ends where they end.
    if (x >= 0 && x < 6) {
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
