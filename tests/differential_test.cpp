// The reader and the formatter against the standard library's own float
// extraction and output, on inputs chosen where conversions go wrong.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "reader_check.h"

namespace {

float FromBits(std::uint32_t b)
{
    float f = 0;
    std::memcpy(&f, &b, sizeof f);
    return f;
}

// A decimal number as its significant digits and the power of ten of the first.
struct Decimal {
    std::string digits;
    int exp10;
};

// The exact value of d: a double holds any midpoint between two floats.
Decimal Exact(double d)
{
    char buf[256];
    std::snprintf(buf, sizeof buf, "%.160e", d);
    const std::string s(buf);
    const auto e = s.find('e');
    std::string digits = s.substr(0, 1) + s.substr(2, e - 2);
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
    }
    return {digits, std::stoi(s.substr(e + 1))};
}

// The same value a hair above or below, in the last of `width` digits.
Decimal Nudged(Decimal d, std::size_t width, bool up)
{
    d.digits.resize(width, '0');
    if (up) {
        d.digits.back() = '1';
        return d;
    }
    std::size_t i = width - 1;
    for (; d.digits[i] == '0'; --i) {
        d.digits[i] = '9';
    }
    --d.digits[i];
    return d;
}

std::string Scientific(const Decimal& d)
{
    return d.digits.substr(0, 1) + "." + d.digits.substr(1) + "e" + std::to_string(d.exp10);
}

// Written out without an exponent, leading and trailing zeros and all.
std::string Fixed(const Decimal& d)
{
    if (d.exp10 < 0) {
        return "0." + std::string(static_cast<std::size_t>(-d.exp10 - 1), '0') + d.digits;
    }
    std::string s = d.digits;
    const auto intLen = static_cast<std::size_t>(d.exp10) + 1;
    if (s.size() <= intLen) {
        return s + std::string(intLen - s.size(), '0');
    }
    return s.insert(intLen, ".");
}

// Expects difference(x) to be "" for every x, naming each x that differs by
// show(x); stops after 10, so that one fault does not flood the log.
template <class T, class Difference, class Show>
void ExpectNoDifference(const std::vector<T>& items, Difference difference, Show show)
{
    int failures = 0;
    for (const T& x : items) {
        const std::string diff = difference(x);
        EXPECT_EQ(diff, "") << show(x);
        if (!diff.empty() && ++failures == 10) {
            FAIL() << "stopping after 10 differences";
        }
    }
}

void ExpectSameReads(const std::vector<std::string>& tokens, const char* what)
{
    ExpectNoDifference(tokens, ReaderDifference, [what](const std::string& t) {
        return std::string(what) + ": '" + (t.size() > 200 ? t.substr(0, 200) + "..." : t) + "'";
    });
}

// The floats whose neighbourhoods are hardest: both ends of the range, the
// smallest normal, and powers of two, where the spacing halves below.
std::vector<float> EdgeFloats()
{
    std::vector<float> v = {std::numeric_limits<float>::max(), std::numeric_limits<float>::min(),
                            std::numeric_limits<float>::denorm_min(), 0.0F};
    for (int e = -149; e <= 127; ++e) {
        v.push_back(std::ldexp(1.0F, e));
    }
    return v;
}

TEST(ReaderAgreesWithStreamExtraction, OnMidpointsBetweenFloatsAndAHairEitherSide)
{
    std::mt19937 rng(20261220);
    std::vector<float> floats = EdgeFloats();
    for (int i = 0; i < 3000; ++i) {
        const float f = FromBits(static_cast<std::uint32_t>(rng() % 0x7F7FFFFFU));
        floats.push_back(f);
    }
    // Subnormals, whose midpoints have the most digits.
    for (int i = 0; i < 300; ++i) {
        floats.push_back(FromBits(rng() % 0x800000U));
    }
    std::vector<std::string> tokens;
    for (const float f : floats) {
        for (const float g : {std::nextafter(f, 0.0F), f}) {
            const double lo = g;
            // Above the largest float, the next step would be 2^128.
            const double hi = g == std::numeric_limits<float>::max()
                                  ? std::ldexp(1.0, 128)
                                  : std::nextafter(g, std::numeric_limits<float>::infinity());
            const Decimal mid = Exact(lo + (hi - lo) / 2);
            // From just past the midpoint's own digits up to 400: 119 to 121
            // straddle what the reader keeps, and past that only the sticky
            // digit decides.
            for (const std::size_t width : {mid.digits.size() + 1, std::size_t{40}, std::size_t{80}, std::size_t{119},
                                            std::size_t{120}, std::size_t{121}, std::size_t{130}, std::size_t{400}}) {
                for (const bool up : {true, false}) {
                    const Decimal d = Nudged(mid, std::max(width, mid.digits.size() + 1), up);
                    tokens.push_back(Scientific(d));
                    tokens.push_back("-" + Fixed(d));
                }
            }
            tokens.push_back(Scientific(mid));
            tokens.push_back("+" + Fixed(mid));
            tokens.push_back(Fixed(Nudged(mid, 400, false)) + "0000");
        }
    }
    ExpectSameReads(tokens, "midpoint");
}

TEST(ReaderAgreesWithStreamExtraction, OnLongTokens)
{
    std::mt19937 rng(7);
    std::vector<std::string> tokens = {
        std::string(100000, '0') + "1.5",
        "0." + std::string(100000, '0') + "34e100030",
        std::string(5000, '9') + "e-4962",
        "1e" + std::string(10000, '0') + "38",
        "1e-" + std::string(10000, '9'),
        "1e+" + std::string(10000, '9'),
        "0e" + std::string(10000, '9'),
        "." + std::string(10000, '0') + "e5",
    };
    // 20 to 200 digits with exponents from far below the smallest subnormal
    // to far above the largest float, and at each edge of the range.
    for (const std::size_t len : {20U, 21U, 60U, 119U, 120U, 121U, 200U}) {
        for (const int e : {-400, -220, -167, -166, -165, -120, -66, -65, -64, -47, -46, -45, -38, -11, 0, 18, 19,
                            20, 37, 38, 39, 100, 400}) {
            for (int i = 0; i < 5; ++i) {
                std::string t(1, static_cast<char>('1' + rng() % 9));
                for (std::size_t j = 1; j < len; ++j) {
                    t += static_cast<char>('0' + rng() % 10);
                }
                // The first digit's power of ten is e, then e - 1 and e + 1.
                const int shift = static_cast<int>(len) - 1 - (i % 3 == 0 ? 0 : (i % 3 == 1 ? 1 : -1));
                tokens.push_back(t + "e" + std::to_string(e - shift));
            }
        }
    }
    for (int i = 0; i < 2000; ++i) {
        std::string t = rng() % 2 ? "-" : "";
        const std::size_t len = 1 + rng() % 800;
        const std::size_t point = rng() % (len + 1);
        for (std::size_t j = 0; j < len; ++j) {
            if (j == point) {
                t += '.';
            }
            t += static_cast<char>('0' + rng() % 10);
        }
        if (rng() % 2) {
            t += "e" + std::to_string(static_cast<int>(rng() % 1000) - 500);
        }
        tokens.push_back(t);
    }
    ExpectSameReads(tokens, "long token");
}

TEST(ReaderAgreesWithStreamExtraction, OnEveryFailureForm)
{
    ExpectSameReads(
        {"", " ", "\t\n\v\f\r", "-", "+", ".", "+.", "-.", ".e5", "e5", "E", "1e", "1E", "1e+", "1e-", "1e+-5",
         "1ee5", "1e5e5", "1e5.5", "1..2", "+-5", "-+5", "--5", "++5", "inf", "-inf", "nan", "infinity", "0x1p3",
         "0x", "1,5", "1e x", "1e\n5", "- 1", ". 5", "x", "\xEF\xBB\xBF" "1", "1\x1A" "2", std::string("1\0" "2", 3),
         "1e39", "-1e39", "3.4028235e38", "3.4028236e38", "-3.40282357e38", "340282356779733661637539395458142568448",
         "340282356779733661637539395458142568447", "1e99999999999", "1e-99999999999", "-1e-99999999999",
         "1e-45", "7e-46", "7.1e-46", "1.4e-45", "0.7006492321624085354618647916449580656401e-45", "-0", "-0.0e0",
         "0e99999999999", "00000", "0.", "5.", ".5", "5.e3", "007.50e-01"},
        "failure form");
}

TEST(ReaderAgreesWithStreamExtraction, OnRandomTokensAndSeparators)
{
    std::mt19937 rng(42);
    const std::string alphabet = "0123456789000111+-..eE \t\n\r,xi";
    std::vector<std::string> inputs;
    for (int i = 0; i < 100000; ++i) {
        std::string s;
        const std::size_t len = rng() % 24;
        for (std::size_t j = 0; j < len; ++j) {
            s += alphabet[rng() % alphabet.size()];
        }
        inputs.push_back(s);
    }
    ExpectSameReads(inputs, "random input");
}

void ExpectSameText(const std::vector<float>& values, const char* what)
{
    ExpectNoDifference(values, FormatDifference, [what](float v) {
        std::uint32_t b = 0;
        std::memcpy(&b, &v, sizeof b);
        char bits[16];
        std::snprintf(bits, sizeof bits, "%08x", static_cast<unsigned>(b));
        return std::string(what) + ": bits " + bits;
    });
}

TEST(FormatterAgreesWithStreamOutput, OnFloatsSpreadOverTheWholeRange)
{
    std::vector<float> values;
    for (std::uint64_t b = 0; b < 0x1'0000'0000; b += 4099) {
        const float f = FromBits(static_cast<std::uint32_t>(b));
        if (std::isfinite(f)) {
            values.push_back(f);
        }
    }
    ExpectSameText(values, "spread");
}

TEST(FormatterAgreesWithStreamOutput, AcrossEveryPowerOfTenAndNotationBoundary)
{
    std::vector<float> values = EdgeFloats();
    for (int k = -45; k <= 38; ++k) {
        // Around 10^k, and around the values that round up to it at six digits.
        for (const double centre : {std::pow(10.0, k), 9.999995 * std::pow(10.0, k - 1), 9.99999 * std::pow(10.0, k - 1)}) {
            float f = static_cast<float>(centre);
            for (int i = 0; i < 8; ++i) {
                f = std::nextafter(f, 0.0F);
            }
            for (int i = 0; i < 17; ++i, f = std::nextafter(f, std::numeric_limits<float>::max())) {
                values.push_back(f);
                values.push_back(-f);
            }
        }
    }
    ExpectSameText(values, "boundary");
}

// Floats that lie exactly halfway between two six-digit results: seven digits
// ending in 5, times a power of ten, that a float holds exactly.
TEST(FormatterAgreesWithStreamOutput, OnEveryExactRoundingTie)
{
    std::vector<float> values;
    for (std::uint64_t m = 1000005; m < 10000000; m += 10) {
        for (int k = -10; k <= 10; ++k) {
            std::uint64_t q = m;
            if (k >= 0) {
                for (int i = 0; i < k && q < (1U << 24); ++i) {
                    q *= 5;
                }
            } else {
                for (int i = 0; i < -k && q % 5 == 0; ++i) {
                    q /= 5;
                }
                std::uint64_t p = 1;
                for (int i = 0; i < -k; ++i) {
                    p *= 5;
                }
                if (m % p != 0) {
                    continue;
                }
            }
            if (q < (1U << 24)) {
                const float f = std::ldexp(static_cast<float>(q), k);
                values.push_back(k % 2 == 0 ? f : -f);
            }
        }
    }
    ASSERT_GT(values.size(), 900000U);
    ExpectSameText(values, "tie");
}

}  // namespace
