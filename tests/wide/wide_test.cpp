/*
 * Checks a two-word Wide at the edge of its 64 bits: results that just fit must be exact, and one
 * that needs a 65th bit must end the process. The operands pass through a volatile, which keeps
 * the arithmetic at run time.
 */
#include "FloatWide.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using Two = floatbits::Wide<2>;

// A value the compiler cannot fold, so that the checks run as the program's do.
std::uint64_t Opaque(std::uint64_t v)
{
    volatile std::uint64_t x = v;
    return x;
}

TEST(Wide, KeepsEveryBitUpToItsWidth)
{
    Two shifted(Opaque(1));
    shifted.ShiftLeft(63);
    EXPECT_EQ(shifted.BitWidth(), 64);
    Two product(Opaque(~std::uint64_t{0} >> 1));
    product.Multiply(2);
    // (2^63 - 1) * 2 is 2^64 - 2, all ones but the lowest bit.
    EXPECT_EQ(product, Two(~std::uint64_t{0} - 1));
    EXPECT_GT(shifted, Two(Opaque((std::uint64_t{1} << 63) - 1)));
}

// The empty pattern accepts whatever message is printed; only the death counts.
TEST(WideDeathTest, StopsWhenAShiftWouldOutgrowItsWidth)
{
    EXPECT_DEATH(
        {
            Two w(Opaque(1));
            w.ShiftLeft(64);
        },
        "");
}

TEST(WideDeathTest, StopsWhenAProductWouldOutgrowItsWidth)
{
    EXPECT_DEATH(
        {
            Two w(Opaque(~std::uint64_t{0}));
            w.Multiply(2);
        },
        "");
}

TEST(WideDeathTest, StopsWhenADigitWouldOutgrowItsWidth)
{
    EXPECT_DEATH(
        {
            // 10 * floor((2^64 - 1) / 10) + 9 is 2^64 + 4.
            Two w(Opaque(~std::uint64_t{0} / 10));
            w.AddDigit(9);
        },
        "");
}

}  // namespace
