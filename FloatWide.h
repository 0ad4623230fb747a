#pragma once

// A fixed-width unsigned integer of limbCount 32-bit limbs, for what 64 bits
// cannot hold: the tables of powers of ten (PowersOfTen, below), the bounds
// checked while compiling, and the reader's exact comparisons. Internal to
// FloatRead.cpp and FloatFormat.cpp. Its value never wraps: an operation whose
// result would not fit stops the computation, so that a table or a bound
// computed while compiling does not compile, and the program aborts at run
// time, in every build, rather than go on with a wrong number.
//
// Known techniques: schoolbook multiplication by one limb and short division
// by one limb (Knuth, The Art of Computer Programming, 4.3.1), and the
// powers of ten built upwards by multiplication and downwards by division of
// a power of two, each rounded once to 64 bits.

#include <algorithm>
#include <array>
#include <bit>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace floatbits {

// Ends a computation whose result would not fit. Not constexpr, so a call
// while compiling is an error.
[[noreturn]] inline void WideOverflow()
{
    std::abort();
}

template <std::size_t limbCount>
class Wide {
    // The constructor takes 64 bits.
    static_assert(limbCount >= 2);

public:
    static constexpr int width = static_cast<int>(32 * limbCount);

    constexpr Wide() = default;
    constexpr explicit Wide(std::uint64_t v) : used((v >> 32) != 0 ? 2 : (v != 0 ? 1 : 0))
    {
        limbs[0] = static_cast<std::uint32_t>(v);
        limbs[1] = static_cast<std::uint32_t>(v >> 32);
    }

    // base^k.
    template <std::uint32_t base>
    static constexpr Wide Raised(int k)
    {
        Wide w(1);
        for (int i = 0; i < k; ++i) {
            w.Multiply(base);
        }
        return w;
    }

    // this * 10 + digit, for digits read one at a time.
    constexpr void AddDigit(std::uint32_t digit)
    {
        MultiplyThenAdd(10, digit);
    }

    constexpr void Multiply(std::uint32_t f) { MultiplyThenAdd(f, 0); }

    // this * 5^k.
    constexpr void MultiplyPowerOf5(int k)
    {
        constexpr std::uint32_t fiveTo13 = 1'220'703'125;  // the largest power of 5 below 2^32
        for (; k >= 13; k -= 13) {
            Multiply(fiveTo13);
        }
        std::uint32_t f = 1;
        for (; k > 0; --k) {
            f *= 5;
        }
        Multiply(f);
    }
    // this * 2^k, k >= 0.
    constexpr void ShiftLeft(int k)
    {
        const auto whole = static_cast<std::size_t>(k / 32);
        const int bits = k % 32;
        if (used == 0) {
            return;
        }
        if (BitWidth() + k > width) {
            WideOverflow();
        }
        std::size_t top = std::min(used + whole + 1, limbCount);
        for (std::size_t i = top; i-- > 0;) {
            std::uint64_t v = 0;
            if (i >= whole && i - whole < used) {
                v = std::uint64_t{limbs[i - whole]} << bits;
            }
            if (bits != 0 && i >= whole + 1 && i - whole - 1 < used) {
                v |= limbs[i - whole - 1] >> (32 - bits);
            }
            limbs[i] = static_cast<std::uint32_t>(v);
        }
        used = top;
        while (used > 0 && limbs[used - 1] == 0) {
            --used;
        }
    }

    // Divides by d and returns whether there was a remainder.
    constexpr bool Divide(std::uint32_t d)
    {
        std::uint64_t rest = 0;
        for (std::size_t i = used; i-- > 0;) {
            const std::uint64_t t = rest << 32 | limbs[i];
            limbs[i] = static_cast<std::uint32_t>(t / d);
            rest = t % d;
        }
        while (used > 0 && limbs[used - 1] == 0) {
            --used;
        }
        return rest != 0;
    }

    [[nodiscard]] constexpr int BitWidth() const
    {
        return used == 0 ? 0 : static_cast<int>(32 * (used - 1) + std::bit_width(limbs[used - 1]));
    }

    // The 64 bits from bit `low` up, zeros below bit 0, and whether any bit
    // below them is set.
    [[nodiscard]] constexpr std::uint64_t Bits64(int low, bool& below) const
    {
        std::uint64_t r = 0;
        for (int i = 63; i >= 0; --i) {
            r = r << 1 | static_cast<std::uint64_t>(low + i >= 0 && Bit(low + i));
        }
        below = false;
        for (int i = 0; i < low && !below; ++i) {
            below = Bit(i);
        }
        return r;
    }

    // -1, 0 or 1 as a is below, equal to or above b.
    friend constexpr int Compare(const Wide& a, const Wide& b)
    {
        if (a.used != b.used) {
            return a.used < b.used ? -1 : 1;
        }
        for (std::size_t i = a.used; i-- > 0;) {
            if (a.limbs[i] != b.limbs[i]) {
                return a.limbs[i] < b.limbs[i] ? -1 : 1;
            }
        }
        return 0;
    }

    friend constexpr std::strong_ordering operator<=>(const Wide& a, const Wide& b) { return Compare(a, b) <=> 0; }
    friend constexpr bool operator==(const Wide& a, const Wide& b) { return Compare(a, b) == 0; }

private:
    // this * f + add.
    constexpr void MultiplyThenAdd(std::uint32_t f, std::uint32_t add)  // NOLINT(bugprone-easily-swappable-parameters)
    {
        std::uint64_t carry = add;
        for (std::size_t i = 0; i < used; ++i) {
            const std::uint64_t t = std::uint64_t{limbs[i]} * f + carry;
            limbs[i] = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        if (carry != 0) {
            if (used == limbCount) {
                WideOverflow();
            }
            limbs[used++] = static_cast<std::uint32_t>(carry);
        }
    }

    [[nodiscard]] constexpr bool Bit(int i) const
    {
        return ((limbs[static_cast<std::size_t>(i / 32)] >> (i % 32)) & 1) != 0;
    }

    std::array<std::uint32_t, limbCount> limbs{};
    std::size_t used = 0;  // the limbs up to the highest that is not zero
};

// 10^e as p * 2^b, p in [2^63, 2^64): a power of ten to 64 bits.
struct Ten64 {
    std::uint64_t p;
    int b;
};

// The powers of ten from 10^minE to 10^maxE, each rounded to 64 bits, down or
// up as roundUp says, computed while compiling: from 10^0 up by one
// multiplication by 10 a row, and down as floor(2^300 / 10^-e), one division
// by 10 a row, which stays above 2^64 and has nothing but its rounding to lose.
template <int minE, int maxE>
constexpr std::array<Ten64, maxE - minE + 1> PowersOfTen(bool roundUp)
{
    using Wide320 = Wide<10>;
    constexpr int lift = 300;
    static_assert(minE <= 0 && maxE >= 0);
    static_assert(Wide320::Raised<10>(-minE + 20) <= Wide320::Raised<2>(lift));  // 2^300 / 10^-minE above 2^64
    static_assert(maxE <= 90);                                          // 10^maxE within 320 bits
    std::array<Ten64, maxE - minE + 1> t{};
    const auto row = [&t, roundUp](int e, const Wide320& v, int scale, bool inexact) {
        const int low = v.BitWidth() - 64;
        bool below = false;
        std::uint64_t p = v.Bits64(low, below);
        int b = low - scale;
        if (roundUp && (inexact || below)) {
            ++p;
            if (p == 0) {
                p = std::uint64_t{1} << 63;
                ++b;
            }
        }
        t[static_cast<std::size_t>(e - minE)] = {p, b};
    };
    Wide320 up(1);
    for (int e = 0; e <= maxE; ++e, up.Multiply(10)) {
        row(e, up, 0, false);
    }
    Wide320 down = Wide320::Raised<2>(lift);
    bool inexact = false;
    for (int e = -1; e >= minE; --e) {
        inexact = down.Divide(10) || inexact;
        row(e, down, lift, inexact);
    }
    return t;
}

}  // namespace floatbits
