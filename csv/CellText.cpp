// A cell's number and date as text. The decimal a workbook saves is read
// into the double it stands for with integers alone (a big integer where
// the digits need one), so that the x87 unit of the 32-bit Windows build
// reads what every other CPU reads.

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "SheetParts.h"

namespace csv {

namespace {

// An unsigned integer of any size, its 32-bit limbs lowest first.
class Big {
public:
    explicit Big(std::uint64_t v)
    {
        while (v != 0) {
            limbs.push_back(static_cast<std::uint32_t>(v));
            v >>= 32;
        }
    }
    void MulAdd(std::uint32_t mul, unsigned char add)
    {
        std::uint64_t carry = add;
        for (std::uint32_t& l : limbs) {
            const std::uint64_t t = std::uint64_t{l} * mul + carry;
            l = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        if (carry != 0) {
            limbs.push_back(static_cast<std::uint32_t>(carry));
        }
    }
    // Times ten to the n.
    void Tens(std::size_t n)
    {
        for (; n >= 9; n -= 9) {
            MulAdd(1000000000, 0);
        }
        static constexpr std::array<std::uint32_t, 9> small{1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
        MulAdd(small.at(n), 0);
    }
    void ShiftLeft(std::size_t bits)
    {
        const std::size_t whole = bits / 32;
        const auto part = static_cast<unsigned>(bits % 32);
        if (part != 0) {
            std::uint32_t carry = 0;
            for (std::uint32_t& l : limbs) {
                const std::uint32_t next = l >> (32 - part);
                l = (l << part) | carry;
                carry = next;
            }
            if (carry != 0) {
                limbs.push_back(carry);
            }
        }
        limbs.insert(limbs.begin(), whole, 0);
    }
    void ShiftLeftOne(bool bit)
    {
        std::uint32_t carry = bit ? 1 : 0;
        for (std::uint32_t& l : limbs) {
            const std::uint32_t next = l >> 31;
            l = (l << 1) | carry;
            carry = next;
        }
        if (carry != 0) {
            limbs.push_back(carry);
        }
    }
    [[nodiscard]] Big ShiftedRight(std::size_t bits) const
    {
        Big r(0);
        for (std::size_t i = bits; i < Bits(); ++i) {
            if (Bit(i)) {
                r.SetBit(i - bits);
            }
        }
        return r;
    }
    [[nodiscard]] std::size_t Bits() const
    {
        return limbs.empty() ? 0 : (limbs.size() - 1) * 32 + static_cast<std::size_t>(std::bit_width(limbs.back()));
    }
    [[nodiscard]] bool Bit(std::size_t i) const
    {
        return i / 32 < limbs.size() && ((limbs[i / 32] >> (i % 32)) & 1U) != 0;
    }
    [[nodiscard]] bool Zero() const { return limbs.empty(); }
    // The 62 bits from from up.
    [[nodiscard]] std::uint64_t Top(std::size_t from) const
    {
        std::uint64_t v = 0;
        for (std::size_t i = 62; i-- > 0;) {
            v = (v << 1) | (Bit(from + i) ? 1U : 0U);
        }
        return v;
    }
    [[nodiscard]] bool AnyBelow(std::size_t bit) const
    {
        for (std::size_t i = 0; i < bit / 32 && i < limbs.size(); ++i) {
            if (limbs[i] != 0) {
                return true;
            }
        }
        return bit / 32 < limbs.size() && (limbs[bit / 32] & ((std::uint32_t{1} << (bit % 32)) - 1)) != 0;
    }
    [[nodiscard]] bool Below(const Big& o) const
    {
        if (limbs.size() != o.limbs.size()) {
            return limbs.size() < o.limbs.size();
        }
        for (std::size_t i = limbs.size(); i-- > 0;) {
            if (limbs[i] != o.limbs[i]) {
                return limbs[i] < o.limbs[i];
            }
        }
        return false;
    }
    // This less o, which is not more than this.
    void Subtract(const Big& o)
    {
        std::uint64_t borrow = 0;
        for (std::size_t i = 0; i < limbs.size(); ++i) {
            const std::uint64_t take = (i < o.limbs.size() ? o.limbs[i] : 0) + borrow;
            borrow = limbs[i] < take ? 1 : 0;
            limbs[i] = static_cast<std::uint32_t>((std::uint64_t{limbs[i]} | (borrow << 32)) - take);
        }
        while (!limbs.empty() && limbs.back() == 0) {
            limbs.pop_back();
        }
    }

private:
    void SetBit(std::size_t i)
    {
        if (limbs.size() <= i / 32) {
            limbs.resize(i / 32 + 1, 0);
        }
        limbs[i / 32] |= std::uint32_t{1} << (i % 32);
    }
    std::vector<std::uint32_t> limbs;
};

constexpr std::uint64_t mantissaMask = (std::uint64_t{1} << 52) - 1;

// The double nearest (q + e) * 2^e2, where 0 <= e < 1 is not zero if
// sticky, ties to even. q holds at least 55 bits where sticky is set, and
// at most 62.
double Compose(std::uint64_t q, int e2, bool sticky)
{
    if (q == 0) {
        return 0;
    }
    const int length = static_cast<int>(std::bit_width(q));
    const int top = length - 1 + e2;
    if (top > 1023) {
        return HUGE_VAL;
    }
    const int keep = top >= -1022 ? 53 : top + 1075;
    if (keep < 0) {
        return 0;
    }
    const int drop = length - keep;
    std::uint64_t m = 0;
    if (drop > 0) {
        m = q >> drop;
        const std::uint64_t rest = q & ((std::uint64_t{1} << drop) - 1);
        const std::uint64_t half = std::uint64_t{1} << (drop - 1);
        if (rest > half || (rest == half && (sticky || (m & 1U) != 0))) {
            ++m;
        }
    } else {
        m = q << -drop;
    }
    std::uint64_t bits = 0;
    if (top >= -1022) {
        int biased = top + 1023;
        if (m == std::uint64_t{1} << 53) {
            m >>= 1;
            ++biased;
        }
        if (biased >= 2047) {
            return HUGE_VAL;
        }
        bits = (static_cast<std::uint64_t>(biased) << 52) | (m & mantissaMask);
    } else {
        // A subnormal; one that rounds up to 2^-1022 becomes the least normal.
        bits = m;
    }
    return std::bit_cast<double>(bits);
}

double Small(std::uint64_t small, long n, long exp);
double Large(std::string_view digits, long exp);

// The digits' value times ten to the exp, where the digits (no leading
// zero, at least one) may be followed by dropped ones that were not all
// zero (sticky).
double Decimal(std::string_view digits, long exp)
{
    const long n = static_cast<long>(digits.size());
    if (n + exp > 310) {
        return HUGE_VAL;
    }
    if (n + exp < -330) {
        return 0;
    }
    if (n <= 19) {
        std::uint64_t small = 0;
        for (const char c : digits) {
            small = small * 10 + static_cast<std::uint64_t>(c - '0');
        }
        return Small(small, n, exp);
    }
    return Large(digits, exp);
}

// The same for at most nineteen digits, small, without trailing zeros.
double Small(std::uint64_t small, long n, long exp)
{
    if (n + exp > 310) {
        return HUGE_VAL;
    }
    if (n + exp < -330) {
        return 0;
    }
#if FLT_EVAL_METHOD == 0
    // One IEEE operation on two exact doubles is correctly rounded (Clinger).
    static constexpr std::array<double, 23> powers{1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (n <= 15 && exp >= -22 && exp <= 22) {
        const auto w = static_cast<double>(small);
        return exp >= 0 ? w * powers.at(static_cast<std::size_t>(exp))
                        : w / powers.at(static_cast<std::size_t>(-exp));
    }
#endif
#ifdef __SIZEOF_INT128__
    // Nineteen digits and a power of ten below 2^64: a quotient of 56 or 57
    // bits in 128-bit integers, as below with the big ones.
    if (n <= 19 && exp >= -19 && exp < 0) {
        __extension__ using U128 = unsigned __int128;
        std::uint64_t p = 1;
        for (long i = 0; i < -exp; ++i) {
            p *= 10;
        }
        const long s = 56 + static_cast<long>(std::bit_width(p)) - static_cast<long>(std::bit_width(small));
        const U128 num = s > 0 ? U128{small} << s : U128{small};
        const U128 den = s < 0 ? U128{p} << -s : U128{p};
        const U128 q = num / den;
        return Compose(static_cast<std::uint64_t>(q), static_cast<int>(-s), num % den != 0);
    }
#endif
    if (n <= 19 && exp >= 0 && n + exp <= 19) {
        std::uint64_t whole = small;
        for (long i = 0; i < exp; ++i) {
            whole *= 10;
        }
        if (whole < std::uint64_t{1} << 62) {
            return Compose(whole, 0, false);
        }
    }
    std::array<char, 20> buf{};
    const std::to_chars_result r = std::to_chars(buf.data(), buf.data() + buf.size(), small);
    return Large(std::string_view(buf.data(), static_cast<std::size_t>(r.ptr - buf.data())), exp);
}

// The same with a big integer, for any digits.
double Large(std::string_view digits, long exp)
{
    Big d(0);
    for (const char c : digits) {
        d.MulAdd(10, static_cast<unsigned char>(c - '0'));
    }
    if (exp >= 0) {
        d.Tens(static_cast<std::size_t>(exp));
        const std::size_t bits = d.Bits();
        if (bits <= 62) {
            return Compose(d.Top(0), 0, false);
        }
        const std::size_t from = bits - 62;
        return Compose(d.Top(from), static_cast<int>(from), d.AnyBelow(from));
    }
    // A quotient of 56 or 57 bits, and whether anything remains.
    Big p(1);
    p.Tens(static_cast<std::size_t>(-exp));
    const long s = 56 + static_cast<long>(p.Bits()) - static_cast<long>(d.Bits());
    if (s > 0) {
        d.ShiftLeft(static_cast<std::size_t>(s));
    } else {
        p.ShiftLeft(static_cast<std::size_t>(-s));
    }
    Big r = d.ShiftedRight(57);
    std::uint64_t q = 0;
    for (std::size_t j = 57; j-- > 0;) {
        r.ShiftLeftOne(d.Bit(j));
        q <<= 1;
        if (!r.Below(p)) {
            r.Subtract(p);
            q |= 1;
        }
    }
    return Compose(q, static_cast<int>(-s), !r.Zero());
}

bool FoldedEqual(std::string_view s, std::string_view lower)
{
    return s.size() == lower.size() && std::equal(s.begin(), s.end(), lower.begin(), [](char a, char b) {
               return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
           });
}

// Whether d lies exactly halfway between two adjacent floats, and if so the
// one it rounds to, ties to even.
bool FloatMidpoint(double d, float& rounded)
{
    const auto bits = std::bit_cast<std::uint64_t>(d);
    const int field = static_cast<int>((bits >> 52) & 0x7FF);
    std::uint64_t m = bits & mantissaMask;
    int e2 = -1074;
    if (field != 0) {
        m |= std::uint64_t{1} << 52;
        e2 = field - 1075;
    }
    if (m == 0 || field == 0x7FF) {
        return false;
    }
    const int zeros = std::countr_zero(m);
    m >>= zeros;
    e2 += zeros;
    const int top = static_cast<int>(std::bit_width(m)) - 1 + e2;
    const int ulp = std::max(top, -126) - 23;
    if (e2 != ulp - 1 || top > 127) {
        return false;
    }
    const std::uint64_t below = (m - 1) / 2;
    const std::uint64_t even = (below & 1U) == 0 ? below : below + 1;
    if (even >> 24 != 0 && static_cast<int>(std::bit_width(even)) + ulp > 128) {
        return false;  // rounds to infinity
    }
    // Exact: the float's value, made as a double then narrowed.
    const double exact = Compose(even, ulp, false);
    rounded = static_cast<float>(d < 0 ? -exact : exact);
    return true;
}

// A day of the proleptic Gregorian calendar.
struct Civil {
    std::int64_t year = 0;
    unsigned month = 1;
    unsigned day = 1;
};

// From days since 1970-01-01 and back, by eras of 400 years.
Civil DaysToCivil(std::int64_t z)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    Civil c;
    c.day = doy - (153 * mp + 2) / 5 + 1;
    c.month = mp < 10 ? mp + 3 : mp - 9;
    c.year = static_cast<std::int64_t>(yoe) + era * 400 + (c.month <= 2 ? 1 : 0);
    return c;
}

std::int64_t CivilToDays(const Civil& c)
{
    const std::int64_t y = c.year - (c.month <= 2 ? 1 : 0);
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (c.month > 2 ? c.month - 3 : c.month + 9) + 2) / 5 + c.day - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void Digits(std::string& out, std::uint64_t v, int width)
{
    std::array<char, 20> buf{};
    int n = 0;
    do {
        buf.at(static_cast<std::size_t>(n++)) = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    for (; n < width; ++n) {
        buf.at(static_cast<std::size_t>(n)) = '0';
    }
    while (n > 0) {
        out += buf.at(static_cast<std::size_t>(--n));
    }
}

void Time(std::string& out, std::uint64_t seconds)
{
    Digits(out, seconds / 3600, 2);
    out += ':';
    Digits(out, seconds / 60 % 60, 2);
    out += ':';
    Digits(out, seconds % 60, 2);
}

// A day from 1970-01-01 and the seconds into it, as SheetCell gives them.
void DateText(std::int64_t day, std::uint64_t seconds, std::string& out)
{
    const Civil c = DaysToCivil(day);
    out.clear();
    Digits(out, static_cast<std::uint64_t>(c.year), 4);
    out += '-';
    Digits(out, c.month, 2);
    out += '-';
    Digits(out, c.day, 2);
    if (seconds != 0) {
        out += ' ';
        Time(out, seconds);
    }
}

constexpr std::uint64_t secondsPerDay = 86400;
// Day 0 of each date system, from 1970-01-01: Excel's 1900 system counts
// from 1899-12-31 to February 1900, then, past the day it counts that
// never was, from 1899-12-30; the 1904 system from 1904-01-01.
constexpr std::int64_t day1900 = -25568;
constexpr std::int64_t day1900After = -25569;
constexpr std::int64_t day1904 = -24107;
// 9999-12-31, the last day Excel shows, in each.
constexpr double last1900 = 2958465;
constexpr double last1904 = 2957003;

// Reads a text a character at a time.
class Scan {
public:
    explicit Scan(std::string_view t) : s(t) {}
    [[nodiscard]] bool End() const { return p == s.size(); }
    [[nodiscard]] char Peek() const { return p < s.size() ? s[p] : '\0'; }
    bool Take(char c)
    {
        if (Peek() != c || End()) {
            return false;
        }
        ++p;
        return true;
    }
    // Exactly width digits.
    bool Digits(std::size_t width, unsigned& v)
    {
        v = 0;
        for (std::size_t i = 0; i < width; ++i) {
            if (!IsDigit(Peek())) {
                return false;
            }
            v = v * 10 + static_cast<unsigned>(s[p++] - '0');
        }
        return true;
    }
    // One or more digits, their value bounded by cap; false for none.
    bool Number(std::uint64_t cap, std::uint64_t& v)
    {
        v = 0;
        const std::size_t from = p;
        while (IsDigit(Peek())) {
            v = std::min(v * 10 + static_cast<std::uint64_t>(s[p++] - '0'), cap);
        }
        return p > from;
    }
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

private:
    std::string_view s;
    std::size_t p = 0;
};

// HH:MM[:SS[.fff]] after an ISO date, to the nearest second.
bool IsoTime(Scan& in, std::uint64_t& seconds)
{
    unsigned h = 0;
    unsigned mi = 0;
    unsigned sec = 0;
    if (!in.Digits(2, h) || !in.Take(':') || !in.Digits(2, mi)) {
        return false;
    }
    bool up = false;
    if (in.Take(':')) {
        if (!in.Digits(2, sec)) {
            return false;
        }
        if (in.Take('.') || in.Take(',')) {
            up = in.Peek() >= '5' && in.Peek() <= '9';
            std::uint64_t fraction = 0;
            if (!in.Number(0, fraction)) {
                return false;
            }
        }
    }
    if (h > 24 || mi > 59 || sec > 59 || (h == 24 && (mi != 0 || sec != 0 || up))) {
        return false;
    }
    seconds = h * std::uint64_t{3600} + mi * std::uint64_t{60} + sec + (up ? 1 : 0);
    return true;
}

// Z or +HH[:MM]: the writer's zone, read past.
bool Zone(Scan& in)
{
    if (in.Take('Z')) {
        return true;
    }
    if (!in.Take('+') && !in.Take('-')) {
        return true;
    }
    unsigned h = 0;
    unsigned m = 0;
    return in.Digits(2, h) && (!in.Take(':') || in.Digits(2, m));
}

// What follows the sign of a number: inf, infinity or nan in any case.
bool Special(std::string_view rest, bool negative, double& value)
{
    if (FoldedEqual(rest, "inf") || FoldedEqual(rest, "infinity")) {
        value = negative ? -HUGE_VAL : HUGE_VAL;
        return true;
    }
    if (FoldedEqual(rest, "nan")) {
        value = std::nan("");
        return true;
    }
    return false;
}

// Digits with a point, no exponent, at most nineteen significant digits:
// most numbers a workbook saves, read into an integer without copying.
bool Plain(std::string_view text, double& magnitude)
{
    std::uint64_t w = 0;
    long n = 0;
    long e = 0;
    bool point = false;
    bool any = false;
    for (const char c : text) {
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (!Scan::IsDigit(c) || n == 19) {
            return false;
        }
        any = true;
        if (c != '0' || n > 0) {
            w = w * 10 + static_cast<std::uint64_t>(c - '0');
            ++n;
        }
        e -= point ? 1 : 0;
    }
    if (!any) {
        return false;
    }
    while (w != 0 && w % 10 == 0) {
        w /= 10;
        --n;
        ++e;
    }
    magnitude = w == 0 ? 0 : Small(w, n, e);
    return true;
}

// An exponent, e-7 or E+05, added to exp; true where there is none.
bool Exponent(Scan& in, long& exp)
{
    if (!in.Take('e') && !in.Take('E')) {
        return true;
    }
    const bool down = in.Take('-');
    if (!down) {
        in.Take('+');
    }
    std::uint64_t e = 0;
    if (!in.Number(100000, e)) {
        return false;
    }
    exp += down ? -static_cast<long>(e) : static_cast<long>(e);
    return true;
}

// The significant digits of a decimal before its exponent, up to 800;
// past them, only whether any was not zero counts, which a digit 1 in
// their place keeps. Where they end, 0 for no digit.
std::size_t Significant(std::string_view text, std::string& digits, long& exp)
{
    constexpr std::size_t kept = 800;
    bool any = false;
    bool point = false;
    bool dropped = false;
    std::size_t p = 0;
    for (; p < text.size(); ++p) {
        const char c = text[p];
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (!Scan::IsDigit(c)) {
            break;
        }
        any = true;
        if (c == '0' && digits.empty()) {
            exp -= point ? 1 : 0;
        } else if (digits.size() < kept) {
            digits += c;
            exp -= point ? 1 : 0;
        } else {
            dropped = dropped || c != '0';
            exp += point ? 0 : 1;
        }
    }
    if (dropped) {
        digits += '1';
        --exp;
    }
    return any ? p : 0;
}

// Any decimal, an exponent perhaps following its digits.
bool General(std::string_view text, double& magnitude)
{
    std::string digits;
    long exp = 0;
    const std::size_t end = Significant(text, digits, exp);
    if (end == 0) {
        return false;
    }
    Scan rest(text.substr(end));
    if (!Exponent(rest, exp) || !rest.End()) {
        return false;
    }
    while (!digits.empty() && digits.back() == '0') {
        digits.pop_back();
        ++exp;
    }
    magnitude = digits.empty() ? 0 : Decimal(digits, exp);
    return true;
}

}  // namespace

bool ReadDouble(std::string_view text, double& value)
{
    const bool negative = !text.empty() && text[0] == '-';
    const std::string_view rest = text.substr(!text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0);
    if (Special(rest, negative, value)) {
        return true;
    }
    double magnitude = 0;
    if (!Plain(rest, magnitude) && !General(rest, magnitude)) {
        return false;
    }
    value = negative ? -magnitude : magnitude;
    return true;
}

namespace {

// Whether digits, a number's after its point, are digits not ending in 0;
// significant counts on from the whole part's, leading the zeros before
// the first that is not where the whole part has none.
bool Fraction(std::string_view digits, std::size_t& significant, std::size_t& leading)
{
    if (digits.empty() || digits.back() == '0') {
        return false;
    }
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return false;
        }
        leading += significant == 0 && c == '0' ? 1 : 0;
        significant += significant > 0 || c != '0' ? 1 : 0;
    }
    return true;
}

// Whether text is a number as NumberText writes one between 1e-4 and
// 1e15: a minus perhaps, a whole part without a leading zero, a fraction
// without a trailing one, fifteen significant digits at most. Two numbers
// of fifteen digits are never one double, so such a text is the shortest
// that reads back as its own.
bool Shortest(std::string_view text)
{
    constexpr std::size_t fifteen = 15;
    constexpr std::size_t zerosAfterThePoint = 3;  // 0.0001 and up
    std::size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
    const std::size_t whole = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        ++i;
    }
    const std::size_t wholeDigits = i - whole;
    if (wholeDigits == 0 || (wholeDigits > 1 && text[whole] == '0')) {
        return false;
    }
    std::size_t significant = text[whole] == '0' ? 0 : wholeDigits;
    if (i < text.size()) {
        std::size_t leading = 0;
        if (text[i] != '.' || !Fraction(text.substr(i + 1), significant, leading)) {
            return false;
        }
        if (wholeDigits == 1 && text[whole] == '0' && leading > zerosAfterThePoint) {
            return false;
        }
    }
    return significant <= fifteen && wholeDigits <= fifteen;
}

}  // namespace

bool NumberText(std::string_view stored, double value, std::string& out)
{
    float rounded = 0;
    if (std::isfinite(value) && Shortest(stored) && !FloatMidpoint(value, rounded)) {
        out.assign(stored);
        return true;
    }
    return NumberText(value, out);
}

bool NumberText(double value, std::string& out)
{
    if (!std::isfinite(value)) {
        return false;
    }
    std::array<char, 64> buf{};
    float rounded = 0;
    // Plain digits where a price has them, 100000 rather than 1e+05; an
    // exponent for the very large and very small, which erosodes reads too.
    const double magnitude = std::fabs(value);
    const bool plain = magnitude == 0 || (magnitude >= 1e-4 && magnitude < 1e15);
    char* const first = buf.data();
    char* const last = buf.data() + buf.size();
    const bool midpoint = FloatMidpoint(value, rounded);
    std::to_chars_result r{};
    if (plain) {
        r = midpoint ? std::to_chars(first, last, rounded, std::chars_format::fixed)
                     : std::to_chars(first, last, value, std::chars_format::fixed);
    } else {
        r = midpoint ? std::to_chars(first, last, rounded) : std::to_chars(first, last, value);
    }
    out.assign(buf.data(), r.ptr);
    return true;
}

bool SerialDate(double serial, bool from1904, std::string& out)
{
    const double last = from1904 ? last1904 : last1900;
    if (!(serial >= 0) || serial > last + 1) {
        out = "a date outside the years 1900 to 9999";
        return false;
    }
    // The whole days and the seconds of the fraction, to the nearest, exactly.
    const auto bits = std::bit_cast<std::uint64_t>(serial);
    const int field = static_cast<int>(bits >> 52);
    const std::uint64_t m = (bits & mantissaMask) | (field != 0 ? std::uint64_t{1} << 52 : 0);
    const int shift = 1075 - (field != 0 ? field : 1);
    std::uint64_t days = 0;
    std::uint64_t seconds = 0;
    if (shift <= 0) {
        days = m << -shift;
    } else {
        days = shift < 64 ? m >> shift : 0;
        const std::uint64_t fraction = shift < 64 ? m & ((std::uint64_t{1} << shift) - 1) : m;
        // 86400 is 675 * 2^7; the fraction is below 2^53, so 675 times it fits.
        const std::uint64_t scaled = fraction * 675;
        const int down = shift - 7;
        if (down <= 0) {
            seconds = scaled << -down;
        } else if (down < 64) {
            seconds = (scaled >> down) + ((scaled >> (down - 1)) & 1U);
        }
    }
    days += seconds / secondsPerDay;
    seconds %= secondsPerDay;
    if (static_cast<double>(days) > last) {
        out = "a date outside the years 1900 to 9999";
        return false;
    }
    const auto n = static_cast<std::int64_t>(days);
    if (from1904) {
        DateText(day1904 + n, seconds, out);
        return true;
    }
    if (n == 0 && seconds == 0) {
        out = "0 January 1900, a day that never was";
        return false;
    }
    if (n == 0) {
        // A time of day alone, as a time format shows it.
        out.clear();
        Time(out, seconds);
        return true;
    }
    if (n == 60) {
        out = "29 February 1900, a day that never was";
        return false;
    }
    DateText((n < 60 ? day1900 : day1900After) + n, seconds, out);
    return true;
}

bool IsoDate(std::string_view text, std::string& out)
{
    Scan in(text);
    unsigned y = 0;
    Civil c;
    if (!in.Digits(4, y) || !in.Take('-') || !in.Digits(2, c.month) || !in.Take('-') || !in.Digits(2, c.day)) {
        return false;
    }
    c.year = y;
    static constexpr std::array<unsigned, 12> lengths{31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (c.month < 1 || c.month > 12 || c.day < 1 || c.day > lengths.at(c.month - 1) ||
        (c.month == 2 && c.day == 29 && !leap)) {
        return false;
    }
    std::uint64_t seconds = 0;
    if ((in.Take('T') || in.Take(' ')) && !IsoTime(in, seconds)) {
        return false;
    }
    if (!Zone(in) || !in.End()) {
        return false;
    }
    DateText(CivilToDays(c) + static_cast<std::int64_t>(seconds / secondsPerDay), seconds % secondsPerDay, out);
    return true;
}

}  // namespace csv
