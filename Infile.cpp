#include "Infile.h"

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
        // A file that fails mid-read makes the buffer throw; the stream's own
        // extraction turns that into a bad stream, and so does this.
        try {
            f.setstate(Scan(*f.rdbuf(), df));
        } catch (...) {
            f.setstate(std::ios::badbit);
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

bool IsSpace(int c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsDigit(int c)
{
    return c >= '0' && c <= '9';
}

// The digits of a number, kept in a fixed space. Every midpoint between two
// neighbouring floats has at most 113 significant digits, so past the first
// 120 only whether some digit is not zero can tip the rounding: a trailing 1
// stands for them all.
class Digits {
public:
    void Add(char d, bool fraction)
    {
        if (n == 0 && d == '0') {
            exp10 -= fraction ? 1 : 0;
        } else if (n < kept) {
            buf[n++] = d;
            exp10 -= fraction ? 1 : 0;
        } else {
            sticky = sticky || d != '0';
            exp10 += fraction ? 0 : 1;
        }
    }

    void AddExponentDigit(char d)
    {
        // Past a billion the exponent can only say "far out of range".
        if (exp < 1'000'000'000) {
            exp = exp * 10 + (d - '0');
        }
    }

    void NegateExponent() { expSign = -1; }

    // The nearest float and whether it overflowed.
    bool Convert(bool negative, float& v)
    {
        if (n == 0) {
            v = negative ? -0.0F : 0.0F;
            return true;
        }
        std::size_t len = n;
        std::int64_t e = exp10 + expSign * exp;
        if (sticky) {
            buf[len++] = '1';
            --e;
        }
        // D * 10^e with D below 10^121: beyond these bounds nothing changes.
        constexpr std::int64_t far = 100'000;
        e = std::max(-far, std::min(far, e));
        char* p = buf.data() + len;
        *p++ = 'e';
        p = std::to_chars(p, buf.data() + buf.size(), e).ptr;

        float m = 0;
        const auto r = std::from_chars(buf.data(), p, m);
        // from_chars leaves the value alone when out of range either way.
        const bool over = r.ec == std::errc::result_out_of_range ? e + static_cast<std::int64_t>(len) > 0 : std::isinf(m);
        if (over) {
            m = std::numeric_limits<float>::max();
        } else if (r.ec == std::errc::result_out_of_range) {
            m = 0;
        }
        v = negative ? -m : m;
        return !over;
    }

private:
    static constexpr std::size_t kept = 120;
    std::array<char, kept + 16> buf{};
    std::size_t n = 0;
    bool sticky = false;
    std::int64_t exp10 = 0;  // value = digits * 10^(exp10 + expSign * exp)
    std::int64_t exp = 0;
    std::int64_t expSign = 1;
};

}  // namespace

// The rules are those of the standard library's float extraction: an optional
// sign, digits with at most one decimal point, and an exponent mark only after
// a digit, itself with an optional sign. The text must then form a whole
// number, or the result is 0 and a failure.
std::ios_base::iostate Scan(std::streambuf& in, float& df)
{
    int c = in.sgetc();
    while (IsSpace(c)) {
        c = in.snextc();
    }
    if (Traits::eq_int_type(c, Traits::eof())) {
        return std::ios::eofbit | std::ios::failbit;
    }

    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        c = in.snextc();
    }

    Digits d;
    bool mantissa = false;
    bool point = false;
    bool sci = false;
    bool expDigits = false;
    for (;;) {
        if (c == '.' && !point && !sci) {
            point = true;
        } else if (IsDigit(c)) {
            mantissa = true;
            if (sci) {
                expDigits = true;
                d.AddExponentDigit(static_cast<char>(c));
            } else {
                d.Add(static_cast<char>(c), point);
            }
        } else if ((c == 'e' || c == 'E') && mantissa && !sci) {
            sci = true;
            c = in.snextc();
            if (c == '+' || c == '-') {
                if (c == '-') {
                    d.NegateExponent();
                }
            } else {
                continue;
            }
        } else {
            break;
        }
        c = in.snextc();
    }

    std::ios_base::iostate st = Traits::eq_int_type(c, Traits::eof()) ? std::ios::eofbit : std::ios::goodbit;
    if (!mantissa || (sci && !expDigits)) {
        df = 0;
        return st | std::ios::failbit;
    }
    if (!d.Convert(negative, df)) {
        st |= std::ios::failbit;
    }
    return st;
}
