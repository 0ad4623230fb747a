// The number conversions on plain examples, where each path of the formatter
// and the reader begins and ends. The check of every float covers the rest.
#include "FloatText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

namespace {

struct FormatCase {
    const char* group;
    float value;
    const char* text;
};

std::ostream& operator<<(std::ostream& os, const FormatCase& c)
{
    return os << c.group << ": " << c.text;
}

class FormatWrites : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatWrites, WhatPrintfWritesForSixDigits)
{
    const FormatCase& c = GetParam();
    char buf[formatMax];
    const std::string got(buf, Format(buf, c.value));
    EXPECT_EQ(got, c.text);
}

constexpr float largest = std::numeric_limits<float>::max();

INSTANTIATE_TEST_SUITE_P(
    Groups, FormatWrites,
    testing::Values(
        // Fixed notation, the decimal exponent from 0 to 5.
        FormatCase{"fixed", 2.5F, "2.5"}, FormatCase{"fixed", 100, "100"}, FormatCase{"fixed", 123456, "123456"},
        FormatCase{"fixed", -98765.4F, "-98765.4"}, FormatCase{"fixed", 1.23456789F, "1.23457"},
        // Fixed notation below 1, down to an exponent of -4.
        FormatCase{"fixed below 1", 0.1F, "0.1"}, FormatCase{"fixed below 1", 0.000123456789F, "0.000123457"},
        FormatCase{"fixed below 1", -0.0025F, "-0.0025"},
        // Exponent notation, at least two exponent digits.
        FormatCase{"exponent", 1234567, "1.23457e+06"}, FormatCase{"exponent", 1e-10F, "1e-10"},
        FormatCase{"exponent", -6.02214e23F, "-6.02214e+23"}, FormatCase{"exponent", 5e-7F, "5e-07"},
        // Trailing zeros and a trailing point go, in every layout.
        FormatCase{"trailing zeros", 1.5F, "1.5"}, FormatCase{"trailing zeros", 120000, "120000"},
        FormatCase{"trailing zeros", 0.0005F, "0.0005"}, FormatCase{"trailing zeros", 12000000, "1.2e+07"},
        FormatCase{"trailing zeros", 1e10F, "1e+10"},
        // Exact ties, in the direct path and through the table: to even.
        FormatCase{"tie, kept even", 1.015625F, "1.01562"}, FormatCase{"tie, raised to even", 1.046875F, "1.04688"},
        FormatCase{"tie, kept even", 1000.125F, "1000.12"}, FormatCase{"tie, raised to even", 1000.375F, "1000.38"},
        FormatCase{"tie, kept even", 1234565, "1.23456e+06"}, FormatCase{"tie, raised to even", 1234575, "1.23458e+06"},
        // A float beside a tie is no tie.
        FormatCase{"above a tie", 0x1.040002p0F, "1.01563"}, FormatCase{"below a tie", 0x1.0bfffep0F, "1.04687"},
        // Rounding up to the next power of ten, which moves the exponent.
        FormatCase{"rounds to a power of ten", 9.999996F, "10"}, FormatCase{"rounds to a power of ten", 99999.96F, "100000"},
        FormatCase{"rounds to a power of ten", 0.000099999996F, "0.0001"},
        FormatCase{"rounds to a power of ten", 9.9999996e-11F, "1e-10"},
        // Where the notation changes.
        FormatCase{"boundary", 1e-5F, "1e-05"}, FormatCase{"boundary", 0.000099999F, "9.9999e-05"},
        FormatCase{"boundary", 1e-4F, "0.0001"}, FormatCase{"boundary", 999999.4375F, "999999"},
        FormatCase{"boundary", 999999.5F, "1e+06"}, FormatCase{"boundary", 1e6F, "1e+06"},
        // The ends of the range, and zero.
        FormatCase{"range", std::numeric_limits<float>::denorm_min(), "1.4013e-45"},
        FormatCase{"range", std::numeric_limits<float>::min(), "1.17549e-38"}, FormatCase{"range", largest, "3.40282e+38"},
        FormatCase{"range", -largest, "-3.40282e+38"}, FormatCase{"range", 0.0F, "0"}, FormatCase{"range", -0.0F, "-0"}));

struct ScanCase {
    const char* text;
    float value;
};

std::ostream& operator<<(std::ostream& os, const ScanCase& c)
{
    return os << '"' << c.text << '"';
}

class ScanReads : public testing::TestWithParam<ScanCase> {};

// Each text is one whole number, so the read ends at the end of the text and
// sets eofbit alone.
TEST_P(ScanReads, TheNearestFloatAtEachEdgeOfTheDirectPath)
{
    const ScanCase& c = GetParam();
    std::istringstream in(c.text);
    float got = 42.5F;
    EXPECT_EQ(Scan(*in.rdbuf(), got), std::ios::eofbit);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(c.value)) << got << " != " << c.value;
}

INSTANTIATE_TEST_SUITE_P(
    Edges, ScanReads,
    testing::Values(
        // The smallest exponent the direct path takes, and one past it.
        ScanCase{"1e-10", 1e-10F}, ScanCase{"1e-11", 1e-11F}, ScanCase{"1234567890123456789e-10", 123456789.0123456789F},
        ScanCase{"1234567890123456789e-11", 12345678.90123456789F}, ScanCase{"-9.999999999e-1", -0.9999999999F},
        // 19 significant digits fit in the integer, 20 do not; leading and
        // trailing zeros are no significant digits.
        ScanCase{"9999999999999999999", 9999999999999999999.0F}, ScanCase{"12345678901234567890", 12345678901234567890.0F},
        ScanCase{"0000000000000000000001.5", 1.5F}, ScanCase{"0.0000000000000000000012345", 0.0000000000000000000012345F},
        // The largest exponent, and a product at the 64-bit limit and past it.
        ScanCase{"1e19", 1e19F}, ScanCase{"1e20", 1e20F}, ScanCase{"1844674407370955161e1", 18446744073709551610.0F},
        ScanCase{"1844674407370955162e1", 18446744073709551620.0F}, ScanCase{"18446744073709551615", 0x1p64F},
        // Ties to even and the sticky remainder, in the product and the quotient.
        ScanCase{"16777217", 16777216}, ScanCase{"16777219", 16777220}, ScanCase{"8388608.5", 8388608},
        ScanCase{"8388609.5", 8388610}, ScanCase{"8388608.5000000001", 8388609}, ScanCase{"8388608.50000000001", 8388609},
        ScanCase{"8388608.4999999999", 8388608}));

// The in-place reader reads the bytes before the NUL that ends what is held,
// and no further: the rest of a longer text held before is not read.
TEST(ScanPlainReads, NoFurtherThanTheBytesHeld)
{
    NulEndedBuffer<16> b;
    const std::string_view longer = "123456 ";
    std::copy(longer.begin(), longer.end(), b.Room().From(0));
    float got = 42.5F;
    b.Hold(longer.size());
    EXPECT_EQ(ScanPlain(b.Held(), got), 6U);
    EXPECT_EQ(got, 123456);
    // "56 " from the same bytes.
    EXPECT_EQ(ScanPlain(b.Held().Drop(4), got), 2U);
    EXPECT_EQ(got, 56);
    // "123", which may go on past what is held: left to Scan, the slot as it was.
    b.Hold(3);
    EXPECT_EQ(ScanPlain(b.Held(), got), 0U);
    EXPECT_EQ(got, 56);
    // A string's bytes, which its NUL follows.
    const std::string text = "\t-7.25\n8";
    EXPECT_EQ(ScanPlain(text, got), 6U);
    EXPECT_EQ(got, -7.25F);
}

// Dropping more bytes than are held leaves none, in every build: the NUL
// still ends what is left.
TEST(NulEndedDrop, PastTheEndLeavesNothing)
{
    const std::string text = "12 ";
    for (const std::size_t n : {std::size_t{3}, std::size_t{4}, std::size_t{19}, std::string::npos}) {
        const NulEnded rest = NulEnded(text).Drop(n);
        EXPECT_EQ(rest.size(), 0U) << n;
        EXPECT_EQ(rest.data(), text.data() + text.size()) << n;
        float got = 42.5F;
        EXPECT_EQ(ScanPlain(rest, got), 0U) << n;
        EXPECT_EQ(got, 42.5F) << n;
    }
}

#ifdef NDEBUG
// Where a debug build would stop, a release build views nothing: not past
// the bytes held, as Drop gives, nor of the room while it is being written.
TEST(NulEndedBufferFrom, PastTheHeldBytesOrWhileTheRoomIsWrittenIsNothingInARelease)
{
    NulEndedBuffer<16> b;
    std::copy_n("12 ", 3, b.Room().From(0));
    const char* const start = b.Hold(3);
    float got = 42.5F;
    for (const char* const p : {start + 4, start + 16}) {
        const NulEnded past = b.From(p);
        EXPECT_EQ(past.size(), 0U);
        EXPECT_EQ(past.data(), start + 3);
        EXPECT_EQ(ScanPlain(past, got), 0U);
    }
    (void)b.Room();
    for (const char* const p : {start, start + 3, start + 16}) {
        EXPECT_EQ(b.From(p).size(), 0U);
        EXPECT_EQ(ScanPlain(b.From(p), got), 0U);
    }
    EXPECT_EQ(got, 42.5F);
}
#else
// What a caller can get wrong stops debug builds at once: bytes read after
// the NUL that ended them was written over, a view past the bytes held or
// while the room is being written, a place outside the room.
TEST(NulEndedDeathTest, StopsAtAUseAfterItsNulWasWrittenOver)
{
    NulEndedBuffer<16> b;
    std::copy_n("12", 2, b.Room().From(0));
    b.Hold(2);
    const NulEnded stale = b.Held();
    std::copy_n("3456 ", 5, b.Room().From(0));
    float got = 0;
    EXPECT_DEATH((void)ScanPlain(stale, got), "Intact");
    b.Hold(5);
    // A string that grew in place: its NUL is now past the bytes viewed.
    std::string text = "7";
    const NulEnded grown(text);
    text.push_back('8');
    EXPECT_DEATH((void)ScanPlain(grown, got), "Intact");
}

TEST(NulEndedDeathTest, StopsAtAViewPastTheBytesHeldOrWhileTheRoomIsWritten)
{
    NulEndedBuffer<16> b;
    const char* const start = b.Hold(2);
    EXPECT_DEATH((void)b.From(start + 3), "p <= end");
    (void)b.Room();
    EXPECT_DEATH((void)b.Held(), "end != &none");
}

TEST(NulEndedDeathTest, StopsAtAWriteOrAReadPastTheRoom)
{
    NulEndedBuffer<16> b;
    const RoomBytes room = b.Room();
    room[15] = '1';
    EXPECT_DEATH(room[16] = '1', "i < count");
    EXPECT_DEATH((void)room.From(17), "i <= count");
    EXPECT_DEATH((void)room.First(17), "n <= count");
}
#endif

// Only bytes sure to have a NUL after them can be read in place: not a view
// of any bytes, nor a temporary string, gone before it is read.
static_assert(!std::is_constructible_v<NulEnded, std::string_view>);
static_assert(!std::is_constructible_v<NulEnded, const char*>);
static_assert(!std::is_constructible_v<NulEnded, std::string>);
static_assert(!std::is_constructible_v<NulEnded, const std::string>);
static_assert(std::is_constructible_v<NulEnded, const std::string&>);
static_assert(std::is_constructible_v<NulEnded, std::string&>);

}  // namespace
