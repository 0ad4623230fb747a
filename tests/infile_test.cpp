#include "Infile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "temp_file.h"

namespace {

// What the slot holds before each read, so that an untouched slot shows.
constexpr float untouched = 42.0F;
constexpr float largest = std::numeric_limits<float>::max();

struct Got {
    float value;
    Statusz status;
    bool operator==(const Got& o) const { return value == o.value && status == o.status; }
};

std::ostream& operator<<(std::ostream& os, const Got& g)
{
    return os << '(' << g.value << ", " << (g.status == norm ? "norm" : "abnorm") << ')';
}

struct ReadCase {
    const char* name;
    std::string bytes;
    std::vector<Got> reads;
};

std::ostream& operator<<(std::ostream& os, const ReadCase& c)
{
    return os << c.name;
}

class InfileReads : public testing::TestWithParam<ReadCase> {};

TEST_P(InfileReads, GiveEachValueStatusAndSlotInTurn)
{
    const ReadCase& c = GetParam();
    TempFile file(c.bytes);
    Infile in;
    in.Nyit(file.name());
    std::vector<Got> got;
    for (std::size_t i = 0; i < c.reads.size(); ++i) {
        Got g{untouched, norm};
        in.Read(g.value, g.status);
        got.push_back(g);
    }
    EXPECT_EQ(got, c.reads);
}

const Got end_of_data{untouched, abnorm};
const Got no_number{0.0F, abnorm};

INSTANTIATE_TEST_SUITE_P(
    Cases, InfileReads,
    testing::Values(
        ReadCase{"NumberAndLineEnd", "3.5\n", {{3.5F, norm}, end_of_data, end_of_data}},
        ReadCase{"LastNumberWithoutLineEnd", "3.5", {{3.5F, norm}, end_of_data}},
        ReadCase{"EmptyFile", "", {end_of_data, end_of_data}},
        ReadCase{"OnlyWhitespace", " \t\r\n\n", {end_of_data}},
        ReadCase{"SeveralToALineAndAcrossLines", "\t1  -2\r\n\n+3\v4\f5", {{1, norm}, {-2, norm}, {3, norm}, {4, norm}, {5, norm}, end_of_data}},
        ReadCase{"CommaSplitsANumber", "1,5", {{1, norm}, no_number, end_of_data}},
        ReadCase{"LetterStopsReadingForGood", "2 x 7", {{2, norm}, no_number, end_of_data, end_of_data}},
        ReadCase{"ExponentForms", "1e3 2.5E-2 -1e+1 .5 7. 00012", {{1000, norm}, {0.025F, norm}, {-10, norm}, {0.5F, norm}, {7, norm}, {12, norm}}},
        ReadCase{"ExponentWithoutDigitsIsNoNumber", "1e x", {no_number}},
        ReadCase{"LoneSignIsNoNumber", "- 1", {no_number}},
        ReadCase{"TwoSignsAreNoNumber", "+-5", {no_number}},
        ReadCase{"InfinityIsNoNumber", "inf", {no_number}},
        ReadCase{"AboveTheFloatRange", "1e39 5", {{largest, abnorm}, end_of_data}},
        ReadCase{"BelowTheFloatRange", "-1e39", {{-largest, abnorm}}},
        ReadCase{"UnderflowToZeroSucceeds", "1e-50", {{0, norm}}},
        ReadCase{"UnderflowToSubnormalSucceeds", "1e-40", {{1e-40F, norm}}},
        ReadCase{"ValuesCloserThanSinglePrecisionReadAlike", "1 1.00000001", {{1, norm}, {1, norm}}},
        ReadCase{"ByteOrderMarkAtStartIsSkipped", "\xEF\xBB\xBF" "4 5", {{4, norm}, {5, norm}}},
        ReadCase{"ByteOrderMarkAloneIsEmptyData", "\xEF\xBB\xBF", {end_of_data}},
        ReadCase{"ByteOrderMarkLaterIsNoNumber", "4 \xEF\xBB\xBF" "5", {{4, norm}, no_number}},
        ReadCase{"TwoThirdsOfAMarkIsNoNumber", "\xEF\xBB" "4", {no_number}},
        ReadCase{"OneThirdOfAMarkIsNoNumber", "\xEF" "4", {no_number}},
        ReadCase{"LoneFirstByteOfAMarkIsNoNumber", "\xEF", {no_number}}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST(InfileClose, IsHarmlessWhenRepeated)
{
    TempFile file("1");
    Infile in;
    in.Nyit(file.name());
    in.Zar();
    in.Zar();
    Got g{untouched, norm};
    in.Read(g.value, g.status);
    EXPECT_EQ(g, end_of_data);
}

TEST(InfileOpenDeathTest, EndsTheProcessWhenTheFileIsMissing)
{
    const std::string name = testing::TempDir() + "/no such file.txt";
    EXPECT_EXIT(
        {
            Infile in;
            in.Nyit(name);
        },
        testing::ExitedWithCode(1), "^Hibas fajlnev\n$");
}

TEST(InfileOpenDeathTest, EndsTheProcessWhenTheNameIsADirectory)
{
    EXPECT_EXIT(
        {
            Infile in;
            in.Nyit(testing::TempDir());
        },
        testing::ExitedWithCode(1), "^Hibas fajlnev\n$");
}

}  // namespace
