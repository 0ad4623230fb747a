// erosodes-csv's reading: values in each convention, dates in each order,
// the splitting of fields, decoding, and the guesses a whole conversion
// makes or refuses to make.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "Convert.h"
#include "Table.h"
#include "Values.h"

namespace {

using csv::Mark;

struct ValueCase {
    const char* cell;
    std::optional<std::string> point;
    std::optional<std::string> comma;
};

std::ostream& operator<<(std::ostream& os, const ValueCase& c)
{
    return os << '"' << c.cell << '"';
}

class ValueReads : public testing::TestWithParam<ValueCase> {};

TEST_P(ValueReads, InEachConventionAsWrittenWithAFullStop)
{
    EXPECT_EQ(csv::ReadValue(GetParam().cell, Mark::point), GetParam().point);
    EXPECT_EQ(csv::ReadValue(GetParam().cell, Mark::comma), GetParam().comma);
}

const std::optional<std::string> no;

INSTANTIATE_TEST_SUITE_P(Cells, ValueReads, testing::Values(
    ValueCase{"401.25", "401.25", no},
    ValueCase{"401,25", no, "401.25"},
    ValueCase{"401", "401", "401"},
    ValueCase{" -12.5 ", "-12.5", no},
    ValueCase{"+7", "7", "7"},
    ValueCase{".5", "0.5", no},
    ValueCase{"12.", "12", no},
    ValueCase{"12,", no, "12"},
    // Thousands in either convention, and where the groups rule one out.
    ValueCase{"1,234.50", "1234.50", no},
    ValueCase{"1.234,50", no, "1234.50"},
    ValueCase{"1,234", "1234", "1.234"},
    ValueCase{"1.085", "1.085", "1085"},
    ValueCase{"1.0841", "1.0841", no},
    ValueCase{"12,34", no, "12.34"},
    ValueCase{"1,234,567.5", "1234567.5", no},
    ValueCase{"1234,567", no, "1234.567"},
    ValueCase{"0,912", no, "0.912"},
    ValueCase{"0,000", no, "0.000"},
    ValueCase{"1,23,456", no, no},
    ValueCase{"1 234,5", no, "1234.5"},
    ValueCase{"1\xC2\xA0" "234", "1234", "1234"},
    ValueCase{"1\xE2\x80\xAF" "234.5", "1234.5", no},
    ValueCase{"1 234 567", "1234567", "1234567"},
    ValueCase{"1,234 567", no, no},
    // Exponents, as R and Excel write small numbers.
    ValueCase{"1.5e-05", "1.5e-05", no},
    ValueCase{"1,5E+03", no, "1.5e03"},
    ValueCase{"2e", no, no},
    // What is no number.
    ValueCase{"", no, no},
    ValueCase{"-", no, no},
    ValueCase{"401.25 EUR", no, no},
    ValueCase{"$401.25", no, no},
    ValueCase{"NaN", no, no},
    ValueCase{"1.2.3", no, no},
    ValueCase{"2024-01-02", no, no}));

struct DateCase {
    const char* cell;
    csv::DateOrder order;
    std::optional<std::int64_t> day;  // year, month and day as digits; no time
};

std::ostream& operator<<(std::ostream& os, const DateCase& c)
{
    return os << '"' << c.cell << '"';
}

class DateReads : public testing::TestWithParam<DateCase> {};

TEST_P(DateReads, AsADayInItsOrder)
{
    const auto date = csv::ReadDate(GetParam().cell, GetParam().order);
    ASSERT_EQ(date.has_value(), GetParam().day.has_value());
    if (date) {
        EXPECT_EQ(*date / 86400, *GetParam().day);
    }
}

using csv::DateOrder;
const std::optional<std::int64_t> noDay;
INSTANTIATE_TEST_SUITE_P(Cells, DateReads, testing::Values(
    DateCase{"2024-01-02", DateOrder::ymd, 20240102},
    DateCase{"2024.01.02.", DateOrder::ymd, 20240102},
    DateCase{"2024. 01. 02.", DateOrder::ymd, 20240102},
    DateCase{"2024/1/2", DateOrder::ymd, 20240102},
    DateCase{"02.01.2024", DateOrder::dmy, 20240102},
    DateCase{"01/02/2024", DateOrder::mdy, 20240102},
    DateCase{"01/02/2024", DateOrder::dmy, 20240201},
    DateCase{"2024-01-02 09:30", DateOrder::ymd, 20240102},
    DateCase{"2024-01-02T09:30:00.5Z", DateOrder::ymd, 20240102},
    DateCase{"2024-02-29", DateOrder::ymd, 20240229},
    DateCase{"2023-02-29", DateOrder::ymd, noDay},
    DateCase{"2024-13-01", DateOrder::ymd, noDay},
    DateCase{"2024-01-02", DateOrder::dmy, noDay},
    DateCase{"2024-01.02", DateOrder::ymd, noDay},
    DateCase{"24-01-02", DateOrder::ymd, noDay},
    DateCase{"2024-01-02 noon", DateOrder::ymd, noDay},
    DateCase{"401.25", DateOrder::ymd, noDay}));

TEST(DateReads, TimeOfDayCountsInTheOrder)
{
    EXPECT_LT(*csv::ReadDate("2024-01-02 09:30", DateOrder::ymd), *csv::ReadDate("2024-01-02 09:31", DateOrder::ymd));
    EXPECT_LT(*csv::ReadDate("2024-01-02 23:59:59", DateOrder::ymd), *csv::ReadDate("2024-01-03", DateOrder::ymd));
}

std::vector<std::vector<std::string>> Fields(const std::vector<csv::Row>& rows)
{
    std::vector<std::vector<std::string>> fields;
    for (const auto& row : rows) {
        fields.push_back(row.fields);
    }
    return fields;
}

TEST(SplitTakes, QuotedFieldsWithDelimitersDoubledQuotesAndLineBreaks)
{
    std::vector<csv::Row> rows;
    csv::Failure failure;
    ASSERT_TRUE(csv::Split("a,\"b,c\",\"say \"\"hi\"\"\"\n\"two\r\nlines\" ,x\n", ',', 0, rows, failure));
    using Lines = std::vector<std::vector<std::string>>;
    EXPECT_EQ(Fields(rows), (Lines{{"a", "b,c", "say \"hi\""}, {"two\r\nlines", "x"}}));
    EXPECT_EQ(rows[1].line, 2U);
}

TEST(SplitTakes, EveryLineEndAndCountsLinesInsideQuotes)
{
    std::vector<csv::Row> rows;
    csv::Failure failure;
    ASSERT_TRUE(csv::Split("1\r2\r\n\"3\n3\"\n4;;\n5", ';', 0, rows, failure));
    using Lines = std::vector<std::vector<std::string>>;
    EXPECT_EQ(Fields(rows), (Lines{{"1"}, {"2"}, {"3\n3"}, {"4", "", ""}, {"5"}}));
    std::vector<std::size_t> lines;
    for (const auto& row : rows) {
        lines.push_back(row.line);
    }
    EXPECT_EQ(lines, (std::vector<std::size_t>{1, 2, 3, 5, 6}));
}

TEST(SplitTakes, TheLinesAfterThoseSkippedNumberedAsInTheFile)
{
    std::vector<csv::Row> rows;
    csv::Failure failure;
    ASSERT_TRUE(csv::Split("Account \"12\nStatement\nDate,Close\n", ',', 2, rows, failure));
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows[0].line, 3U);
    EXPECT_EQ(rows[0].fields, (std::vector<std::string>{"Date", "Close"}));
}

TEST(SplitRefuses, AQuoteThatNeverClosesNamingTheLineItOpened)
{
    std::vector<csv::Row> rows;
    csv::Failure failure;
    EXPECT_FALSE(csv::Split("a,b\nc,\"d\ne,f\n", ',', 0, rows, failure));
    EXPECT_EQ(failure.line, 2U);
    EXPECT_FALSE(csv::Split("a,\"b\"c\n", ',', 0, rows, failure));
    EXPECT_EQ(failure.line, 1U);
}

TEST(DecodeGives, Utf8WithoutItsMarkAndUtf16InEitherByteOrder)
{
    std::string text;
    csv::Failure failure;
    ASSERT_TRUE(csv::Decode("\xEF\xBB\xBFZ\xC3\xA1r\xC3\xB3", text, failure));
    EXPECT_EQ(text, "Z\xC3\xA1r\xC3\xB3");
    ASSERT_TRUE(csv::Decode(std::string("\xFF\xFEZ\0\xE1\0\x3D\xD8\x00\xDE", 10), text, failure));
    EXPECT_EQ(text, "Z\xC3\xA1\xF0\x9F\x98\x80");
    ASSERT_TRUE(csv::Decode(std::string("\xFE\xFF\0Z\xD8\x3D", 6), text, failure));
    EXPECT_EQ(text, "Z\xEF\xBF\xBD");
    EXPECT_FALSE(csv::Decode(std::string("\xFF\xFEZ\0\x31", 5), text, failure));
}

struct Converted {
    bool ok;
    csv::Outcome outcome;
    csv::Failure failure;
};

Converted ConvertBytes(const std::string& bytes, const csv::Settings& settings = {})
{
    Converted c{};
    c.ok = csv::Convert(bytes, settings, c.outcome, c.failure);
    return c;
}

TEST(ConvertGuesses, TheOneNamedColumnOfValuesThePointAndTheHeader)
{
    const auto c = ConvertBytes("\"\",\"Date\",\"Close\"\n\"1\",2024-01-02,401\n\"2\",2024-01-03,401.5\n");
    ASSERT_TRUE(c.ok) << c.failure.what;
    EXPECT_EQ(c.outcome.values, (std::vector<std::string>{"401", "401.5"}));
    EXPECT_EQ(c.outcome.column, 3U);
    EXPECT_EQ(c.outcome.decimal, '.');
    EXPECT_TRUE(c.outcome.header);
    EXPECT_EQ(c.outcome.dateColumn, 2U);
}

TEST(ConvertGuesses, NoMarkWhereEveryValueReadsTheSameEitherWay)
{
    const auto c = ConvertBytes("Close\n401\n1 402\n");
    ASSERT_TRUE(c.ok) << c.failure.what;
    EXPECT_EQ(c.outcome.values, (std::vector<std::string>{"401", "1402"}));
    EXPECT_EQ(c.outcome.decimal, 0);
    EXPECT_EQ(c.outcome.delimiter, 0);
}

TEST(ConvertGuesses, NoCommaDelimiterWhereTheCommaIsTheDecimalMark)
{
    csv::Settings settings;
    settings.decimal = ',';
    const auto c = ConvertBytes("3028,27\n3031,5\n", settings);
    ASSERT_TRUE(c.ok) << c.failure.what;
    EXPECT_EQ(c.outcome.values, (std::vector<std::string>{"3028.27", "3031.5"}));
    EXPECT_FALSE(c.outcome.header);
}

TEST(ConvertOrders, ByTheDatesAndStopsWhereTheyOrTheOptionsDisagree)
{
    const std::string newest = "Date;Rate\n03.01.2024;3\n02.01.2024;2\n01.01.2024;1\n";
    auto c = ConvertBytes(newest);
    ASSERT_TRUE(c.ok) << c.failure.what;
    EXPECT_EQ(c.outcome.values, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_TRUE(c.outcome.reversedByDates);
    csv::Settings settings;
    settings.order = csv::Order::oldestFirst;
    EXPECT_FALSE(ConvertBytes(newest, settings).ok);
    settings.order = csv::Order::newestFirst;
    EXPECT_TRUE(ConvertBytes(newest, settings).ok);
    // Day and month either way: oldest first read one way, newest first
    // the other.
    const std::string either = "Date,Rate\n01/02/2024,1\n02/01/2024,2\n";
    c = ConvertBytes(either);
    EXPECT_FALSE(c.ok);
    EXPECT_NE(c.failure.what.find("--oldest-first or --newest-first"), std::string::npos) << c.failure.what;
    settings.order = csv::Order::oldestFirst;
    c = ConvertBytes(either, settings);
    ASSERT_TRUE(c.ok) << c.failure.what;
    EXPECT_EQ(c.outcome.values, (std::vector<std::string>{"1", "2"}));
    // The same day twice is out of order.
    c = ConvertBytes("Date,Rate\n2024-01-02,1\n2024-01-02,2\n");
    EXPECT_FALSE(c.ok);
    EXPECT_EQ(c.failure.line, 3U);
}

TEST(ConvertRefuses, WhatTheFileCannotSettleAndSaysWhichOptionDoes)
{
    struct Case {
        std::string bytes;
        csv::Settings settings;
        std::size_t line;
        std::string said;
    };
    csv::Settings byName;
    byName.column = "Close";
    csv::Settings noHeader = byName;
    noHeader.header = csv::Header::no;
    csv::Settings tenth;
    tenth.column = "10";
    csv::Settings named;
    named.header = csv::Header::yes;
    const std::vector<Case> cases{
        {"2024-01-02,401\n2024-01-03,402\n", byName, 1, "give the column by its number"},
        {"Close\n401\n", noHeader, 1, "with --no-header there are no names"},
        {"Date,Close\n2024-01-02,401\n", tenth, 0, "there is no column 10: the file has 2"},
        {"Bank statement\nDate,Close\n2024-01-02,401\n", {}, 0, "give --skip if the header comes later"},
        {"Bank statement;EUR\nDate;Close\n2024-01-02;401;x\n", {}, 3, "a value holding the delimiter"},
        {"Date,Close\n2024-01-02,401\n", named, 0, ""},
        {"Date,Note\n2024-01-02,up\n", {}, 0, "no column holds values"},
    };
    for (const Case& c : cases) {
        const auto got = ConvertBytes(c.bytes, c.settings);
        if (c.said.empty()) {
            EXPECT_TRUE(got.ok) << c.bytes << ": " << got.failure.what;
            continue;
        }
        EXPECT_FALSE(got.ok) << c.bytes;
        EXPECT_EQ(got.failure.line, c.line) << c.bytes;
        EXPECT_NE(got.failure.what.find(c.said), std::string::npos) << c.bytes << ": " << got.failure.what;
    }
}

}  // namespace
