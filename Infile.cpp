#include "Infile.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <locale>

Infile::Infile()
{
    // Numbers always use a full stop, whatever the global locale becomes.
    f.imbue(std::locale::classic());
}

// File names pass by value throughout the program.
void Infile::Nyit(std::string fname)  // NOLINT(performance-unnecessary-value-param)
{
    // Binary, so that Windows neither ends the data at a Ctrl-Z byte nor
    // changes line ends: carriage returns are whitespace to the reader anyway.
    f.open(fname, std::ios::in | std::ios::binary);
    SkipMark();
    // The first look into the file also catches a name that opens but cannot be
    // read, such as a directory: that is as bad as a missing file.
    if (f.fail()) {
        std::cerr << "Hibas fajlnev\n";
        std::exit(1);
    }
}

// Windows editors start UTF-8 files with a byte-order mark; skip it there and
// nowhere else. A partial mark is put back so that it reads as no number.
void Infile::SkipMark()
{
    constexpr unsigned char mark[] = {0xEF, 0xBB, 0xBF};
    int n = 0;
    for (const unsigned char b : mark) {
        if (f.peek() != b) {
            for (; n > 0; --n) {
                f.unget();
            }
            return;
        }
        f.get();
        ++n;
    }
}

void Infile::Read(float& df, Statusz& sf)
{
    // As formatted extraction does: once the stream has ended or failed, no more.
    if (!f.good()) {
        f.setstate(std::ios::failbit);
    } else {
        // The file's buffer throws when the system fails to read it. Data cut
        // short must not pass for the whole file, so that ends the run.
        try {
            f.setstate(Scan(*f.rdbuf(), df));
        } catch (...) {
            std::cerr << "Olvasasi hiba\n";
            std::exit(1);
        }
    }
    sf = f.fail() ? abnorm : norm;
}

void Infile::Zar()
{
    f.close();
}

namespace {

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
// trailing 1 stands for them all.
class Number {
public:
    [[nodiscard]] bool HasDigits() const { return seen; }

    void AddDigit(int c, bool fraction)
    {
        seen = true;
        // Leading zeros only place the point.
        if (n > 0 || c != '0') {
            if (n < kept) {
                buf[n++] = static_cast<char>(c);
            } else {
                sticky = sticky || c != '0';
                ++shift;  // a dropped digit still counts a power of ten
            }
        }
        if (fraction) {
            --shift;
        }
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
            std::size_t len = n;
            std::int64_t e = shift + expSign * exp;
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
            if (r.ec == std::errc::result_out_of_range) {
                inRange = lead < 0;
            }
            inRange = inRange && !std::isinf(m);
            if (!inRange) {
                m = std::numeric_limits<float>::max();
            }
        }
        v = negative ? -m : m;
        return inRange;
    }

private:
    static constexpr std::size_t kept = 120;
    std::array<char, kept + 16> buf{};  // digits, then room for "1e-100000"
    std::size_t n = 0;                  // significant digits kept
    bool seen = false;                  // any digit at all, zeros too
    bool sticky = false;                // a dropped digit was not zero
    std::int64_t shift = 0;             // the value is digits * 10^(shift + expSign * exp)
    std::int64_t expSign = 1;
    std::int64_t exp = 0;
};

// Digits with at most one decimal point. Returns the character after them.
int ScanDigits(std::streambuf& in, int c, Number& num)
{
    bool point = false;
    for (;; c = in.snextc()) {
        if (c == '.' && !point) {
            point = true;
        } else if (IsDigit(c)) {
            num.AddDigit(c, point);
        } else {
            return c;
        }
    }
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
