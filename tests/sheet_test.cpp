// The workbook layer: cell names, numbers read exactly and written shortest,
// the date systems, which number formats are dates, then whole workbooks that
// openpyxl and LibreOffice wrote (tests/sheet/make_fixtures.py), cell for
// cell, and hostile packages made here.

#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <bit>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Input.h"
#include "Sheet.h"
#include "SheetParts.h"
#include "temp_file.h"

namespace {

// --- Cell names ---------------------------------------------------------

// Letters counted the plain way: A..Z, then every two-letter name, then three.
std::vector<std::string> NaiveColumns()
{
    std::vector<std::string> names;
    for (char a = 'A'; a <= 'Z'; ++a) {
        names.emplace_back(1, a);
    }
    for (char a = 'A'; a <= 'Z'; ++a) {
        for (char b = 'A'; b <= 'Z'; ++b) {
            names.push_back(std::string{a, b});
        }
    }
    for (char a = 'A'; a <= 'Z'; ++a) {
        for (char b = 'A'; b <= 'Z'; ++b) {
            for (char c = 'A'; c <= 'Z'; ++c) {
                names.push_back(std::string{a, b, c});
            }
        }
    }
    // The loops make 26 + 676 + 17576 = 18278 names, more than a sheet has columns, so the
    // three-letter names past the last column are cut off here.
    names.resize(csv::columnCount);
    return names;
}

// Checks the two conversions against the counted list and against each other. The index is the
// position in the list, from 0, and lower-case letters must lead back to the same column as
// capitals.
TEST(ColumnNames, EveryColumnOfASheetHasTheNameCountingGives)
{
    const std::vector<std::string> names = NaiveColumns();
    // Pins columnCount itself: XFD is 24 * 676 + 6 * 26 + 4 = 16384 names along, so its index is
    // 16383. A wrong count would leave another name at the back.
    ASSERT_EQ(names.back(), "XFD");
    for (std::size_t c = 0; c < names.size(); ++c) {
        ASSERT_EQ(csv::ColumnLetters(c), names[c]) << c;
        // A value that is no column's index, so that a call which returns true without setting its
        // result fails the comparison below.
        std::size_t back = 99999;
        ASSERT_TRUE(csv::ColumnOfLetters(names[c], back)) << names[c];
        ASSERT_EQ(back, c);
        std::string lower = names[c];
        for (char& ch : lower) {
            ch = static_cast<char>(ch - 'A' + 'a');
        }
        ASSERT_TRUE(csv::ColumnOfLetters(lower, back));
        ASSERT_EQ(back, c);
    }
}

TEST(ColumnNames, LettersPastTheLastColumnOrNoLettersAreRefused)
{
    // XFE is the first name past the end and AAAA has a letter too many. A1 is refused because the
    // function takes a column's letters alone, and the two bytes C3 81 are one accented capital in
    // UTF-8, which must not pass for A to Z.
    for (const char* s : {"XFE", "XGA", "ZZZ", "AAAA", "", "A1", "1", "-", "\xC3\x81", "A B"}) {
        std::size_t c = 0;
        EXPECT_FALSE(csv::ColumnOfLetters(s, c)) << s;
    }
}

TEST(ColumnNames, ACellIsNamedByItsColumnAndRow)
{
    // The column counts from 0 and the row from 1, as the two arguments show: column 2 with row 12
    // is C12. Mixing the two conventions up shifts each name in the error messages that other
    // tests here compare.
    EXPECT_EQ(csv::CellName(2, 12), "C12");
    EXPECT_EQ(csv::CellName(0, 1), "A1");
    EXPECT_EQ(csv::CellName(16383, 1048576), "XFD1048576");
    EXPECT_EQ(csv::CellPlace("Prices", 2, 5), "sheet \"Prices\", cell C5");
}

// --- Numbers ------------------------------------------------------------

struct NumberCase {
    // The number as a file might hold it.
    const char* stored;
    // The text the program must give for it, the same by both forms of NumberText.
    const char* given;
};

class NumberTexts : public testing::TestWithParam<NumberCase> {};

// Goes from text to double to text. The first form of NumberText sees the double alone, the second
// also gets the stored text and may reuse it. Both must end at the same characters, or a cell's
// text would depend on the way taken.
TEST_P(NumberTexts, AreTheShortestThatReadBackAsTheStoredNumber)
{
    double d = 0;
    ASSERT_TRUE(csv::ReadDouble(GetParam().stored, d));
    std::string text;
    ASSERT_TRUE(csv::NumberText(d, text));
    EXPECT_EQ(text, GetParam().given);
    // Taken from the stored text where it is the shortest already, the same.
    std::string fromStored;
    ASSERT_TRUE(csv::NumberText(GetParam().stored, d, fromStored));
    EXPECT_EQ(fromStored, GetParam().given);
}

// A stride of the numbers of up to four digits and four decimals, and of
// fourteen decimals, the same from their text as from to_chars.
TEST(NumberTexts, FromTheStoredTextAgreeWithTheDoublesOwn)
{
    // The strides give 1429 whole parts and 770 fractions, so about 2.2 million texts with the two
    // spellings. Enough to meet trailing zeros, zero fractions and many digit counts without
    // running through each combination.
    for (int whole = 0; whole < 10000; whole += 7) {
        for (int fraction = 0; fraction < 10000; fraction += 13) {
            // Adding 10000 and dropping the first digit pads the fraction to four places: 26
            // becomes 10026 and then 0026. The second spelling has five zeros and nine digits
            // after the point, so 7 and 26 give 7.00000100000026, fourteen decimals.
            for (const std::string& stored : {std::to_string(whole) + "." + std::to_string(10000 + fraction).substr(1),
                                             std::to_string(whole) + ".00000" + std::to_string(100000000 + fraction)}) {
                double d = 0;
                ASSERT_TRUE(csv::ReadDouble(stored, d));
                std::string own;
                std::string fromStored;
                ASSERT_TRUE(csv::NumberText(d, own));
                // A failure here with the first form passing means that the stored text was kept
                // where it was not the shortest, for example with its trailing zeros: 7.0000 must
                // come out as 7.
                ASSERT_TRUE(csv::NumberText(stored, d, fromStored));
                ASSERT_EQ(fromStored, own) << stored;
            }
        }
    }
}

// The long cases sit on rounding edges. 9007199254740993 is 2^53 + 1, halfway between two doubles,
// and goes to the even one below, while 9007199254740995 goes up to the even one above. Around
// 2.47e-324, half the smallest double, the last digit decides between 5e-324 and 0. Minus zero
// keeps its sign. Among the float cases, 16777217 lies between the floats 16777216 and 16777218
// and becomes the first, whose last bit is 0.
INSTANTIATE_TEST_SUITE_P(Cells, NumberTexts, testing::Values(
    NumberCase{"401.25", "401.25"}, NumberCase{"401.250", "401.25"}, NumberCase{"-0.5", "-0.5"},
    NumberCase{"0", "0"}, NumberCase{"-0", "-0"}, NumberCase{"1e-07", "1e-07"}, NumberCase{"1E-7", "1e-07"},
    NumberCase{"0.0000001", "1e-07"}, NumberCase{"12", "12"}, NumberCase{"+12", "12"}, NumberCase{".5", "0.5"},
    NumberCase{"5.", "5"},
    // Excel saves seventeen digits where fifteen would not read back.
    NumberCase{"0.10000000000000001", "0.1"}, NumberCase{"0.30000000000000004", "0.30000000000000004"},
    NumberCase{"45295.395833333336", "45295.395833333336"},
    NumberCase{"0.1000000000000000055511151231257827021181583404541015625", "0.1"},
    NumberCase{"9007199254740993", "9007199254740992"}, NumberCase{"9007199254740995", "9007199254740996"},
    NumberCase{"1.7976931348623157e308", "1.7976931348623157e+308"},
    NumberCase{"2.2250738585072014e-308", "2.2250738585072014e-308"},
    NumberCase{"4.9406564584124654e-324", "5e-324"}, NumberCase{"2.4703282292062328e-324", "5e-324"},
    NumberCase{"2.4703282292062327e-324", "0"}, NumberCase{"1e-400", "0"},
    NumberCase{"123456789012345678901234567890", "1.2345678901234568e+29"},
    // Halfway between two floats: the float it rounds to, ties to even,
    // is what erosodes reads.
    NumberCase{"16777217", "16777216"}, NumberCase{"16777219", "16777220"}, NumberCase{"8388609.5", "8388610"},
    NumberCase{"8388610.5", "8388610"}, NumberCase{"-16777217", "-16777216"},
    NumberCase{"1.00000005960464477539062500", "1"},
    // Beside them, not halfway: the double's own text.
    NumberCase{"16777217.000000004", "16777217.000000004"}, NumberCase{"8388609.25", "8388609.25"}));

class NumberStored : public testing::TestWithParam<const char*> {};

TEST_P(NumberStored, ThatIsNoNumberIsRefused)
{
    double d = 0;
    EXPECT_FALSE(csv::ReadDouble(GetParam(), d));
}

// The whole text must be one number: a space before or after it, a second point, a second sign or
// an exponent without digits refuses it. The comma in 1,5 is no decimal point, and hexadecimal is
// not read.
INSTANTIATE_TEST_SUITE_P(Cells, NumberStored,
    testing::Values("", "-", ".", "1.2.3", "1e", "1e+", "12a", " 1", "1 ", "0x10", "1,5", "e5", "--1"));

// Reading and writing part ways here. ReadDouble accepts infinity and NaN in these spellings, and
// 1e400, which is past the range of a double, but NumberText has no text for what comes out. The
// workbook layer can so tell a cell whose number is malformed, which fails the sheet, from one
// that is not finite, which becomes an error cell.
TEST(Numbers, InfinityAndNaNGiveNoText)
{
    for (const char* s : {"INF", "-inf", "NaN", "1e400", "-1e309"}) {
        double d = 0;
        ASSERT_TRUE(csv::ReadDouble(s, d)) << s;
        std::string text;
        EXPECT_FALSE(csv::NumberText(d, text)) << s;
    }
}

// A spread of bit patterns across every exponent, by a fixed generator.
std::vector<double> SpreadOfDoubles()
{
    std::vector<double> out;
    std::uint64_t x = 0x9E3779B97F4A7C15ULL;
    for (int i = 0; i < 40000; ++i) {
        // Adding an odd constant modulo 2^64 cannot come back to an earlier value within 40000
        // steps, and the shifts and odd multipliers below lose nothing, so the mixed values all
        // differ. With no seed from outside, a failure repeats on the next run.
        x += 0x9E3779B97F4A7C15ULL;
        std::uint64_t z = x;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        z ^= z >> 31;
        // Clearing the top bit leaves the sign out, so the doubles are zero or positive.
        const double d = std::bit_cast<double>(z & 0x7FFFFFFFFFFFFFFFULL);
        // An exponent field of all ones means infinity or NaN. That is about one pattern in 2048,
        // so some twenty of the 40000 are dropped.
        if (std::isfinite(d)) {
            out.push_back(d);
        }
    }
    return out;
}

// Compares bit patterns and not values, so a result one step off is caught for the smallest
// doubles as for the largest.
TEST(Numbers, EveryDoubleReadsBackFromItsShortestAndItsSeventeenDigits)
{
    for (const double d : SpreadOfDoubles()) {
        std::array<char, 64> buf{};
        // Zero stands for the shortest form. In scientific form the precision counts the digits
        // after the point, so 17 and 25 write eighteen and twenty-six significant digits. These
        // are more than a double needs and make the reader round correctly from surplus digits.
        // The longest text, with its exponent, stays well within the 64 characters.
        for (const int precision : {0, 17, 25}) {
            const auto r = precision == 0 ? std::to_chars(buf.data(), buf.data() + buf.size(), d)
                                          : std::to_chars(buf.data(), buf.data() + buf.size(), d,
                                                          std::chars_format::scientific, precision);
            const std::string text(buf.data(), r.ptr);
            double back = 0;
            ASSERT_TRUE(csv::ReadDouble(text, back)) << text;
            ASSERT_EQ(std::bit_cast<std::uint64_t>(back), std::bit_cast<std::uint64_t>(d)) << text;
        }
    }
}

TEST(Numbers, AMidpointBetweenTwoFloatsGivesTheEvenOne)
{
    std::uint32_t x = 12345;
    for (int i = 0; i < 20000; ++i) {
        x = x * 1664525U + 1013904223U;
        // The mask clears the sign, the lowest bit of the exponent and the lowest bit of the
        // fraction. The exponent can therefore not be all ones, and low has an even last bit.
        // Adding 1 to the pattern gives the next float up, at most the largest finite one.
        const std::uint32_t bits = x & 0x7F7FFFFEU;  // finite, below the largest
        const auto low = std::bit_cast<float>(bits);
        const auto high = std::bit_cast<float>(bits + 1);
        // Exact in double: two neighbouring floats need one bit more than a float has, and a
        // double has 29 more. With low at 8388608 and high at 8388609 the middle is 8388608.5, and
        // the text must read back as 8388608.
        const double mid = (static_cast<double>(low) + static_cast<double>(high)) / 2;
        std::string text;
        ASSERT_TRUE(csv::NumberText(mid, text));
        double back = 0;
        ASSERT_TRUE(csv::ReadDouble(text, back));
        const float even = (bits & 1U) == 0 ? low : high;
        ASSERT_EQ(static_cast<float>(back), even) << text;
    }
}

// --- Dates ---------------------------------------------------------------

struct SerialCase {
    // Days since the start of the date system, with the time of day as the fraction.
    double serial;
    // Chooses the system whose day 0 is 1 January 1904. With false, day 1 is 1 January 1900.
    bool from1904;
    bool ok;
    // The date where ok is true, otherwise the reason for the refusal.
    const char* text;
};

class Serials : public testing::TestWithParam<SerialCase> {};

// Compares the text on refusal too, because SerialDate then leaves its reason there and a workbook
// shows that reason as the text of an error cell.
TEST_P(Serials, GiveTheDayTheSpreadsheetShows)
{
    std::string text;
    EXPECT_EQ(csv::SerialDate(GetParam().serial, GetParam().from1904, text), GetParam().ok);
    EXPECT_EQ(text, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Days, Serials, testing::Values(
    SerialCase{1, false, true, "1900-01-01"}, SerialCase{59, false, true, "1900-02-28"},
    SerialCase{60, false, false, "29 February 1900, a day that never was"},
    SerialCase{60.5, false, false, "29 February 1900, a day that never was"},
    SerialCase{61, false, true, "1900-03-01"}, SerialCase{45299, false, true, "2024-01-08"},
    SerialCase{45299.395833333336, false, true, "2024-01-08 09:30:00"},
    SerialCase{45299.99999, false, true, "2024-01-08 23:59:59"},
    SerialCase{45299.999995, false, true, "2024-01-09"}, SerialCase{45299.000005, false, true, "2024-01-08"},
    SerialCase{45299.00000579, false, true, "2024-01-08 00:00:01"},
    SerialCase{0.5, false, true, "12:00:00"}, SerialCase{0, false, false, "0 January 1900, a day that never was"},
    SerialCase{-1, false, false, "a date outside the years 1900 to 9999"},
    SerialCase{2958465, false, true, "9999-12-31"},
    SerialCase{2958466, false, false, "a date outside the years 1900 to 9999"},
    SerialCase{1e300, false, false, "a date outside the years 1900 to 9999"},
    SerialCase{0, true, true, "1904-01-01"}, SerialCase{43837, true, true, "2024-01-08"},
    SerialCase{1520.75, true, true, "1908-02-29 18:00:00"}, SerialCase{2957003, true, true, "9999-12-31"},
    SerialCase{2957004, true, false, "a date outside the years 1900 to 9999"}));

struct IsoCase {
    const char* stored;
    const char* text;  // nullptr: no date
};

class IsoDates : public testing::TestWithParam<IsoCase> {};

// The text is compared just where a date was given. For a refusal the result alone counts, so
// these cases leave open what IsoDate does with its output then.
TEST_P(IsoDates, GiveTheDayAndATimeWhereItHasOne)
{
    std::string text;
    const bool ok = csv::IsoDate(GetParam().stored, text);
    EXPECT_EQ(ok, GetParam().text != nullptr);
    if (ok) {
        EXPECT_EQ(text, GetParam().text);
    }
}

// Fractions of a second round, half upwards, and may carry: 23:59:59.7 on 31 December becomes 1
// January of the next year, with the midnight left off. A Z or an offset such as +01:00 is
// accepted but does not move the time. The calendar is the real one, so 1900 has no 29 February
// and 2000 has. Month and day need two digits each.
INSTANTIATE_TEST_SUITE_P(Days, IsoDates, testing::Values(
    IsoCase{"2024-01-08", "2024-01-08"}, IsoCase{"2024-01-08T00:00:00", "2024-01-08"},
    IsoCase{"2024-01-08T09:30:00", "2024-01-08 09:30:00"}, IsoCase{"2024-01-08T09:30", "2024-01-08 09:30:00"},
    IsoCase{"2024-01-08T09:30:00.5", "2024-01-08 09:30:01"}, IsoCase{"2024-01-08T09:30:00.499", "2024-01-08 09:30:00"},
    IsoCase{"2024-12-31T23:59:59.7", "2025-01-01"}, IsoCase{"2024-01-08T09:30:00Z", "2024-01-08 09:30:00"},
    IsoCase{"2024-01-08T09:30:00+01:00", "2024-01-08 09:30:00"}, IsoCase{"2024-02-29", "2024-02-29"},
    IsoCase{"2023-02-29", nullptr}, IsoCase{"1900-02-29", nullptr}, IsoCase{"2000-02-29", "2000-02-29"},
    IsoCase{"2024-13-01", nullptr}, IsoCase{"2024-01-32", nullptr}, IsoCase{"2024-1-8", nullptr},
    IsoCase{"2024-01-08T25:00", nullptr}, IsoCase{"2024-01-08x", nullptr}, IsoCase{"", nullptr}));

// --- Number formats ----------------------------------------------------------

struct FormatCase {
    const char* code;
    // Whether a number under this code is to be read as a day or a time.
    bool date;
};

class FormatCodes : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatCodes, ShowADateWhereTheyHaveDatePartsAndNoDigits)
{
    EXPECT_EQ(csv::IsDateCode(GetParam().code), GetParam().date) << GetParam().code;
}

// Letters count as date parts only outside quotes, backslash escapes and brackets such as [Red],
// so 0.0 \"m\" is a plain number though it holds an m. Brackets around h or m are the exception,
// an elapsed time. A digit place makes the code a number's, as in yyyy-mm-dd 0, except for the
// zeros after the point of the seconds, as in mm:ss.0.
INSTANTIATE_TEST_SUITE_P(Codes, FormatCodes, testing::Values(
    FormatCase{"yyyy-mm-dd", true}, FormatCase{"dd/mm/yyyy", true}, FormatCase{"d-mmm-yy", true},
    FormatCase{"YYYY\\.MM\\.DD", true}, FormatCase{"h:mm:ss", true}, FormatCase{"[h]:mm", true},
    FormatCase{"[mm]:ss", true}, FormatCase{"mm:ss.0", true}, FormatCase{"hh:mm:ss.000", true},
    FormatCase{"[$-409]mmmm d, yyyy;@", true}, FormatCase{"[Red]dd/mm/yyyy", true},
    FormatCase{"yyyy\"\xE5\xB9\xB4\"m\"\xE6\x9C\x88\"d\"\xE6\x97\xA5\"", true}, FormatCase{"h:mm AM/PM", true},
    FormatCase{"General", false}, FormatCase{"0", false}, FormatCase{"0.00", false}, FormatCase{"#,##0.00", false},
    FormatCase{"0.0 \"m\"", false}, FormatCase{"0\\m", false}, FormatCase{"0.00%", false},
    FormatCase{"0.00E+00", false}, FormatCase{"# ?/?", false}, FormatCase{"@", false}, FormatCase{"\"days\"", false},
    FormatCase{"[$\xE2\x82\xAC-407] #,##0.00", false}, FormatCase{"_-* #,##0 \"Ft\"_-", false},
    FormatCase{"[Red][<=100]0;0", false}, FormatCase{"yyyy-mm-dd 0", false}, FormatCase{"", false}));

TEST(FormatIds, TheBuiltInDateFormatsAreExcelsOwn)
{
    // The loop goes far past 58, the last date id, so that an id wrongly taken for a date above
    // the ranges shows as well as one in the gaps between them, such as 23 to 26 or 48 and 49.
    for (std::uint32_t id = 0; id < 300; ++id) {
        const bool date = (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
                          (id >= 50 && id <= 58);
        EXPECT_EQ(csv::IsDateFormat(id), date) << id;
    }
}

// --- Workbooks -------------------------------------------------------------

std::string Fixture(const std::string& name)
{
    // SHEET_FIXTURES is a macro that the build must define as the directory's path in quotes.
    // Without it the test does not compile.
    return std::string(SHEET_FIXTURES) + "/" + name;
}

// One letter for each type keeps the expected rows short. The switch has no default, so a compiler
// that warns of unhandled enumerators points here when a type is added.
char TypeLetter(csv::CellType t)
{
    switch (t) {
    case csv::CellType::number:
        return 'n';
    case csv::CellType::text:
        return 's';
    case csv::CellType::boolean:
        return 'b';
    case csv::CellType::date:
        return 'd';
    case csv::CellType::error:
        return 'e';
    case csv::CellType::empty:
        break;
    }
    // An empty cell gets a mark that no expected text in this file uses, so a reader that hands
    // out empty cells instead of leaving them out fails the comparison.
    return '0';
}

// The sheet's rows, one a line: "3: A d 2024-01-10 | B n 402.5"; a
// repeated row "3x4: ..."; the failure last, "failed: why".
std::string Rows(csv::Workbook& book, std::size_t sheet)
{
    // A failure to begin the sheet has the same form as one while reading rows, so a case expects
    // both in one way. The caller must have opened the book already.
    std::string why;
    if (!book.Begin(sheet, why)) {
        return "failed: " + why + "\n";
    }
    std::string out;
    csv::SheetRow row;
    for (;;) {
        const csv::Workbook::Result r = book.Next(row, why);
        if (r == csv::Workbook::Result::end) {
            return out;
        }
        // The rows read before the failure stay in the text, so a case also checks how far the
        // reader came: formula.xlsx gives four rows and then its refusal.
        if (r == csv::Workbook::Result::failed) {
            return out + "failed: " + why + "\n";
        }
        out += std::to_string(row.number);
        if (row.repeat != 1) {
            out += "x" + std::to_string(row.repeat);
        }
        out += ":";
        // The first cell follows the colon after one space and the later ones after a bar. A row
        // given without cells would show as a number and a colon alone.
        const char* sep = " ";
        for (const csv::SheetCell& c : row.cells) {
            out += sep + csv::ColumnLetters(c.column) + " " + TypeLetter(c.type) + " " + c.text;
            sep = " | ";
        }
        out += "\n";
    }
}

struct BookCase {
    const char* file;
    // What the workbook says it is, recognised from its contents.
    const char* kind;
    // The names in the order of the workbook, hidden sheets among them.
    std::vector<std::string> sheets;
    // The index of the sheet to read, from 0, in the list above.
    std::size_t sheet;
    // The text that Rows must give for this sheet.
    const char* rows;
};

// GoogleTest finds this by the argument's type and uses it to describe the parameter. Otherwise it
// would print the bytes of the structure, which say nothing in a failure and hold pointers that
// change from run to run.
void PrintTo(const BookCase& c, std::ostream* os)
{
    *os << c.file << " sheet " << c.sheet;
}

class Books : public testing::TestWithParam<BookCase> {};

// The steps use ASSERT because each needs the one before: a book that did not open has no sheets
// to compare. The checks after them use EXPECT, so a wrong kind does not hide wrong rows. The
// input is declared first and so outlives the book.
TEST_P(Books, GiveEachCellAsStored)
{
    const BookCase& c = GetParam();
    csv::InputFile in;
    std::string why;
    ASSERT_TRUE(in.Open(Fixture(c.file), why)) << why;
    csv::Workbook book;
    ASSERT_TRUE(book.Open(in, why)) << why;
    EXPECT_EQ(book.Kind(), c.kind);
    EXPECT_EQ(book.Sheets(), c.sheets);
    EXPECT_EQ(Rows(book, c.sheet), c.rows);
}

// Shared by the prices workbook in its plain, strict and OpenDocument forms, which must list the
// same sheets in the same order. Hidden is listed like the others and can be read by its index, 2.
const std::vector<std::string> pricesSheets{"Prices", "Types", "Hidden"};
// The merged title stands in A1 alone; the hidden row 6 is a row like any.
constexpr const char* pricesRows =
    "1: A s Daily prices\n"
    "2: A s Date | B s Open | C s Close\n"
    "3: A d 2024-01-10 | B n 402.5 | C n 403.25\n"
    "4: A d 2024-01-09 | B n 401\n"
    "5: A d 2024-01-08 | B n 0.3 | C n 1e-07\n"
    "6: A d 2024-01-05 | B n -0.5 | C n 16777216\n"
    "7: A d 2024-01-04 09:30:00 | B n 12345678.9 | C n 8388610\n"
    "8: A s Total | B n 1000 | C n 2000\n";
// The same number is a date or not by its format alone: 45299 is 2024-01-08 on row 3, under
// dd/mm/yyyy, and stays 45299 on row 9, under General. Row 7 holds day 60, which has no date. It
// becomes an error cell with the reason as its text, and the reading goes on to row 8. The 36
// hours on row 4 are the number 1.5 and so read as noon of day 1.
constexpr const char* typesRows =
    "1: A s yes | B b TRUE | C b FALSE\n"
    "2: A s error | B e #N/A | C e #DIV/0!\n"
    "3: A s dd/mm/yyyy | B d 2024-01-08\n"
    "4: A s [h]:mm | B d 1900-01-01 12:00:00\n"
    "5: A s 0.0 \"m\" | B n 12.5\n"
    "6: A s yyyy\"\xE5\xB9\xB4\"m\"\xE6\x9C\x88\"d\"\xE6\x97\xA5\" | B d 2024-01-08\n"
    "7: A s mm-dd-yy | B e 29 February 1900, a day that never was\n"
    "8: A s h:mm:ss | B d 09:30:00\n"
    "9: A s General | B n 45299\n";

// Expected of both rich.ods and rich.xlsx, so the two formats must agree to the character. The
// second cell holds a line feed, which Rows prints as it is, and row 1 therefore takes two lines
// here. Rows 5 to 14 are empty and are not given, but still count towards the number 15.
constexpr const char* richRows =
    "1: A s plain bold end | B s two   spaces\nsecond line | C s atabbreak\n"
    "2: A n 7 | B n 7 | D n 1\n3: A n 7 | B n 7 | D n 1\n4: A n 7 | B n 7 | D n 1\n"
    "15: A s merged | C n 45299.3958333333 | D n 0.395833333333333 | E n 0.25 | F n 401.25\n";
// LibreOffice saves a truth value as the number of TRUE(), a duration as
// one (PT36H00M00S), and counts its days from 1899-12-30 throughout, so
// that Excel's day 60 is the 28th of February.
constexpr const char* typesOdsRows =
    "1: A s yes | B n 1 | C n 0\n"
    "2: A s error | B e #N/A | C e #DIV/0!\n"
    "3: A s dd/mm/yyyy | B d 2024-01-08\n"
    "4: A s [h]:mm | B s 36:00:00\n"
    "5: A s 0.0 \"m\" | B n 12.5\n"
    "6: A s yyyy\"\xE5\xB9\xB4\"m\"\xE6\x9C\x88\"d\"\xE6\x97\xA5\" | B d 2024-01-08\n"
    "7: A s mm-dd-yy | B d 1900-02-28\n"
    "8: A s h:mm:ss | B s 09:30:00\n"
    "9: A s General | B n 45299\n";

// Pairs of files share one expected text wherever the format should make no difference, so a
// change to one reader that moves it away from the other shows here. The two formula files hold
// the same sums: without saved values the reading stops at C5, with them C5 gives 10.75.
INSTANTIATE_TEST_SUITE_P(Fixtures, Books, testing::Values(
    BookCase{"prices.xlsx", "an Excel workbook", pricesSheets, 0, pricesRows},
    BookCase{"prices.xlsx", "an Excel workbook", pricesSheets, 1, typesRows},
    BookCase{"prices.xlsx", "an Excel workbook", pricesSheets, 2, "2: B s kept\n"},
    BookCase{"strict.xlsx", "an Excel workbook", pricesSheets, 0, pricesRows},
    BookCase{"strict.xlsx", "an Excel workbook", pricesSheets, 1, typesRows},
    BookCase{"prices.ods", "an OpenDocument spreadsheet", pricesSheets, 0, pricesRows},
    BookCase{"mac1904.xlsx", "an Excel workbook", {"Mac"}, 0,
             "1: A d 1904-01-01 | B n 1\n2: A d 2024-01-08 | B n 2\n3: A d 2024-01-08 23:59:59 | B n 3\n"},
    BookCase{"formula.xlsx", "an Excel workbook", {"Sums"}, 0,
             "1: C n 1.5\n2: C n 2.25\n3: C n 3\n4: C n 4\n"
             "failed: sheet \"Sums\", cell C5 holds a formula with no value saved: open the workbook in Excel or "
             "LibreOffice and save it again, which saves each formula's value, then read that copy\n"},
    BookCase{"formula_lo.xlsx", "an Excel workbook", {"Sums"}, 0,
             "1: C n 1.5\n2: C n 2.25\n3: C n 3\n4: C n 4\n5: C n 10.75 | D s total 10.75\n"},
    BookCase{"hungarian.xlsx", "an Excel workbook", {"hungarian"}, 0,
             "1: A s D\xC3\xA1tum | B s Nyit\xC3\xB3 | C s Z\xC3\xA1r\xC3\xB3\n"
             "2: A d 2024-01-08 | B n 401.25 | C n 1234.5\n3: A d 2024-01-09 | B n -0.5 | C n 12\n"},
    BookCase{"hungarian.ods", "an OpenDocument spreadsheet", {"hungarian"}, 0,
             "1: A s D\xC3\xA1tum | B s Nyit\xC3\xB3 | C s Z\xC3\xA1r\xC3\xB3\n"
             "2: A d 2024-01-08 | B n 401.25 | C n 1234.5\n3: A d 2024-01-09 | B n -0.5 | C n 12\n"},
    BookCase{"german.xlsx", "an Excel workbook", {"german"}, 0,
             "1: A s Datum | B s Kurs\n2: A d 2024-01-08 | B n 1234.5\n3: A d 2024-01-09 | B n 0.1\n"},
    // LibreOffice, reading the flat file the script writes, keeps three
    // spaces as they are, drops the tab and the line break, lays out the
    // repeated rows and, with no styles, makes the date, time and truth
    // value plain numbers; the note stays out of the cell.
    BookCase{"rich.ods", "an OpenDocument spreadsheet", {"Rich", "Second sheet"}, 0, richRows},
    BookCase{"rich.ods", "an OpenDocument spreadsheet", {"Rich", "Second sheet"}, 1, "1: A s only\n"},
    BookCase{"rich.xlsx", "an Excel workbook", {"Rich", "Second sheet"}, 0, richRows},
    BookCase{"prices.ods", "an OpenDocument spreadsheet", pricesSheets, 1, typesOdsRows},
    BookCase{"prices.ods", "an OpenDocument spreadsheet", pricesSheets, 2, "2: B s kept\n"}));

// --- Packages made here ----------------------------------------------------

// A ZIP archive written the plain way: each entry deflated (or stored), a
// central directory, its end record.
class ZipWriter {
public:
    // The size and the checksum are those of the data before compression, as the format asks, so
    // they are taken here while it is at hand. The encrypted argument sets the flag in the headers
    // and leaves the data as it is, which is enough to test a reader that must refuse by the flag.
    void Add(const std::string& name, const std::string& data, bool deflate = true, bool encrypted = false)
    {
        AddRaw(name, deflate ? Deflate(data) : data, static_cast<std::uint32_t>(data.size()),
               static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()),
                                                static_cast<uInt>(data.size()))),
               deflate, encrypted);
    }
    // An entry of size bytes, head, then filler repeated, then tail,
    // deflated a megabyte at a time so that it is never held whole.
    void AddLarge(const std::string& name, const std::string& head, char filler, std::size_t count,
                  const std::string& tail)
    {
        // Zeroed, so that zlib finds null allocator pointers and uses its own.
        z_stream z{};
        // The negative window size asks for a bare deflate stream without zlib's header and
        // trailer, which is what a ZIP entry holds. Level 1 is the fastest, and a run of one
        // character compresses well even so.
        deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
        std::string out;
        uLong crc = 0;
        const std::string block(std::size_t{1} << 20, filler);
        // Passes the first n bytes of s through the checksum and the compressor. The stream's
        // state is kept between calls, so head, filler and tail become one stream with one
        // checksum.
        auto feed = [&](const std::string& s, std::size_t n, int flush) {
            crc = crc32(crc, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(n));
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(s.data()));
            z.avail_in = static_cast<uInt>(n);
            // A full output buffer means that deflate may have more to give, so it is called again
            // with a fresh one. Room left over means that the input is used up and, with Z_FINISH,
            // that the stream is complete.
            do {
                std::array<char, 65536> buf{};
                z.next_out = reinterpret_cast<Bytef*>(buf.data());
                z.avail_out = buf.size();
                deflate(&z, flush);
                out.append(buf.data(), buf.size() - z.avail_out);
            } while (z.avail_out == 0);
        };
        feed(head, head.size(), Z_NO_FLUSH);
        for (std::size_t left = count; left > 0;) {
            // The last piece may be shorter than the block. A gigabyte of filler is 1024 whole
            // pieces.
            const std::size_t n = std::min(left, block.size());
            feed(block, n, Z_NO_FLUSH);
            left -= n;
        }
        // The tail goes in with Z_FINISH, which writes the final block. Without it the entry would
        // hold a cut-off stream.
        feed(tail, tail.size(), Z_FINISH);
        deflateEnd(&z);
        // The sizes in the headers have 32 bits, so head, filler and tail together must stay below
        // 4 GiB. The tests use 1 GiB.
        AddRaw(name, out, static_cast<std::uint32_t>(head.size() + count + tail.size()), static_cast<std::uint32_t>(crc),
               true);
    }
    // Puts the archive together: the entries, the directory over them, and the end record by which
    // a reader finds the directory. Nothing in the writer changes, so the call may be repeated, or
    // followed by more entries and another call.
    std::string Finish()
    {
        std::string all = body;
        // The directory begins where the entries end, and the end record must give this position.
        const std::size_t start = all.size();
        all += directory;
        std::string end;
        Put32(end, 0x06054b50);
        Put16(end, 0);
        Put16(end, 0);
        // Written twice, once for this disk and once for the whole archive, which are the same
        // here because there is one disk.
        Put16(end, count);
        Put16(end, count);
        Put32(end, static_cast<std::uint32_t>(directory.size()));
        Put32(end, static_cast<std::uint32_t>(start));
        Put16(end, 0);
        return all + end;
    }

private:
    static std::string Deflate(const std::string& data)
    {
        z_stream z{};
        deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
        // deflateBound gives room for the worst case, so one call with Z_FINISH completes the
        // stream and no loop is needed. The string is cut to the bytes written afterwards.
        std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        z.avail_in = static_cast<uInt>(data.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = static_cast<uInt>(out.size());
        deflate(&z, Z_FINISH);
        out.resize(z.total_out);
        deflateEnd(&z);
        return out;
    }
    // Low byte first, by shifts and not by copying memory, so the archive is the same on a machine
    // of either byte order. 0x4b50 gives the bytes 50 4B, the letters PK.
    static void Put16(std::string& s, std::uint16_t v)
    {
        s += static_cast<char>(v & 0xFF);
        s += static_cast<char>(v >> 8);
    }
    // The low half goes first, so that the four bytes run from lowest to highest: 0x04034b50
    // becomes 50 4B 03 04.
    static void Put32(std::string& s, std::uint32_t v)
    {
        Put16(s, static_cast<std::uint16_t>(v & 0xFFFF));
        Put16(s, static_cast<std::uint16_t>(v >> 16));
    }
    // Writes an entry whose data is already in its final form. The local header and the directory
    // record repeat the same flags, method, checksum and sizes. A change to one must be made in
    // the other, or the two descriptions contradict each other.
    void AddRaw(const std::string& name, const std::string& data, std::uint32_t size, std::uint32_t crc, bool deflated,
                bool encrypted = false)
    {
        // Bit 0 of the flags marks an entry as encrypted.
        const std::uint16_t flags = encrypted ? 1 : 0;
        // Taken before the body grows, so that it is the position of this entry's local header,
        // which the directory record ends with.
        const auto offset = static_cast<std::uint32_t>(body.size());
        // Method 8 is deflate and 0 is stored. A stored entry has the same size twice.
        const std::uint16_t method = deflated ? 8 : 0;
        std::string local;
        // The fields stand in the format's fixed order without names, so one put too many or too
        // few, or of the wrong width, shifts what follows. The 32 zero bits after the method are
        // the time and date.
        Put32(local, 0x04034b50);
        Put16(local, 20);
        Put16(local, flags);
        Put16(local, method);
        Put32(local, 0);
        Put32(local, crc);
        Put32(local, static_cast<std::uint32_t>(data.size()));
        Put32(local, size);
        Put16(local, static_cast<std::uint16_t>(name.size()));
        Put16(local, 0);
        body += local + name + data;
        std::string central;
        // The directory record has more fields than the local header: a second version, and after
        // the name's length the lengths of an extra field and a comment, the disk number and the
        // attributes, all zero here.
        Put32(central, 0x02014b50);
        Put16(central, 20);
        Put16(central, 20);
        Put16(central, flags);
        Put16(central, method);
        Put32(central, 0);
        Put32(central, crc);
        Put32(central, static_cast<std::uint32_t>(data.size()));
        Put32(central, size);
        Put16(central, static_cast<std::uint16_t>(name.size()));
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put32(central, 0);
        Put32(central, offset);
        directory += central + name;
        ++count;
    }
    // The local headers, each with its name and data, in the order added.
    std::string body;
    // The directory records, gathered apart because they must follow the last entry, which is not
    // known until Finish.
    std::string directory;
    // The end record gives the number of entries in 16 bits, and this has the same width.
    std::uint16_t count = 0;
};

constexpr const char* mainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// The parts every workbook made here has, with the sheet's XML given.
void OfficeParts(ZipWriter& z)
{
    // Writes neither the sheet nor the shared strings, although the relationships below name both.
    // The caller adds them, or leaves the sheet out to test that it is missed.
    z.Add("[Content_Types].xml", "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>");
    z.Add("_rels/.rels",
          "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
          "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    z.Add("xl/workbook.xml", std::string("<?xml version=\"1.0\"?><workbook xmlns=\"") + mainNs +
                                 "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                                 "<sheets><sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    // The sheet's target starts at the package's root and goes through a parent step, while the
    // strings' target is relative to the folder of the workbook part. The reader must bring the
    // first to xl/worksheets/sheet1.xml and the second to xl/sharedStrings.xml.
    z.Add("xl/_rels/workbook.xml.rels",
          "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
          "worksheet\" Target=\"/xl/worksheets/../worksheets/sheet1.xml\"/>"
          "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
          "sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>");
}

// Kept apart from SheetXml so that AddLarge can begin a sheet whose middle is too large to hold as
// one string.
std::string SheetHead()
{
    return std::string("<?xml version=\"1.0\"?><worksheet xmlns=\"") + mainNs + "\"><sheetData>";
}

std::string SheetXml(const std::string& rows)
{
    return SheetHead() + rows + "</sheetData></worksheet>";
}

// The opening alone, for the same use with a huge shared string.
std::string StringsHead()
{
    return std::string("<?xml version=\"1.0\"?><sst xmlns=\"") + mainNs + "\">";
}

std::string Strings(const std::string& items)
{
    return StringsHead() + items + "</sst>";
}

// Opens the package's bytes and reads its first sheet; what Rows gives, or
// "open failed: why".
std::string Read(const std::string& bytes)
{
    // Goes through the whole layer as the program would, from a file on disk to the rows. The
    // failures returned here have no line feed at the end, whereas those from Rows have one, so
    // the expected texts differ in that as well as in the prefix that tells opening from reading.
    TempFile file(bytes);
    csv::InputFile in;
    std::string why;
    if (!in.Open(file.name(), why)) {
        return "cannot open: " + why;
    }
    csv::Workbook book;
    if (!book.Open(in, why)) {
        return "open failed: " + why;
    }
    return Rows(book, 0);
}

// Builds a complete workbook around the given rows. The strings part is added even with no items,
// because the relationships name it.
std::string Office(const std::string& rows, const std::string& strings = "")
{
    ZipWriter z;
    OfficeParts(z);
    z.Add("xl/worksheets/sheet1.xml", SheetXml(rows));
    z.Add("xl/sharedStrings.xml", Strings(strings));
    return z.Finish();
}

struct HostileCase {
    const char* what;
    // The XML that goes between the opening and closing sheetData tags.
    std::string rows;
    // The si elements of the shared strings part, counted from 0 by the cells that name them.
    std::string strings;
    // What Read must give, including the rows that come before a failure.
    const char* given;
};

void PrintTo(const HostileCase& c, std::ostream* os)
{
    *os << c.what;
}

class OfficeSheets : public testing::TestWithParam<HostileCase> {};

TEST_P(OfficeSheets, GiveTheCellsOrSayWhatIsWrong)
{
    EXPECT_EQ(Read(Office(GetParam().rows, GetParam().strings)), GetParam().given);
}

// The merged case closes sheetData itself and opens it again, because SheetXml appends the closing
// tags. The merge stands after the rows in the file, yet B1 must already be missing from row 1,
// and row 2 falls away whole. In the case without r attributes, cells and rows count on from the
// one before. Infinity gives an error cell, while text that is no number stops the reading, and
// rows out of order fail after row 2 has been given.
INSTANTIATE_TEST_SUITE_P(Made, OfficeSheets, testing::Values(
    HostileCase{"rich text runs, the phonetic reading left out",
                "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>",
                "<si><t>plain</t></si><si><r><rPr><b/></rPr><t>bo</t></r><r><t xml:space=\"preserve\">ld </t></r>"
                "<rPh sb=\"0\" eb=\"1\"><t>PHONETIC</t></rPh><phoneticPr fontId=\"1\"/></si>",
                "1: A s plain | B s bold \n"},
    HostileCase{"no r attributes: counted on",
                "<row><c><v>1</v></c><c><v>2</v></c></row><row><c t=\"b\"><v>1</v></c></row>", "",
                "1: A n 1 | B n 2\n2: A b TRUE\n"},
    HostileCase{"empty rows and cells left out",
                "<row r=\"1\"><c r=\"A1\" s=\"0\"/></row><row r=\"4\"><c r=\"C4\"><v>5</v></c></row>", "", "4: C n 5\n"},
    HostileCase{"inline strings, a formula's string, an ISO date",
                "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><r><t>in</t></r><r><t>line</t></r></is></c>"
                "<c r=\"B2\" t=\"str\"><f>A2&amp;\"\"</f><v>inline</v></c><c r=\"C2\" t=\"d\"><v>2024-01-08T09:30:00</v></c>"
                "<c r=\"D2\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c></row>",
                "", "2: A s inline | B s inline | C d 2024-01-08 09:30:00 | D e #DIV/0!\n"},
    HostileCase{"infinity in a file", "<row r=\"1\"><c r=\"A1\"><v>INF</v></c><c r=\"B1\"><v>1e999</v></c></row>", "",
                "1: A e #NUM! | B e #NUM!\n"},
    HostileCase{"a formula with no value", "<row r=\"3\"><c r=\"B3\"><f>SUM(A1:A2)</f></c></row>", "",
                "failed: sheet \"Data\", cell B3 holds a formula with no value saved: open the workbook in Excel or "
                "LibreOffice and save it again, which saves each formula's value, then read that copy\n"},
    HostileCase{"a shared formula with no value", "<row r=\"3\"><c r=\"B3\"><f t=\"shared\" si=\"0\"/></c></row>", "",
                "failed: sheet \"Data\", cell B3 holds a formula with no value saved: open the workbook in Excel or "
                "LibreOffice and save it again, which saves each formula's value, then read that copy\n"},
    HostileCase{"an unknown cell type", "<row r=\"1\"><c r=\"A1\" t=\"x\"><v>1</v></c></row>", "",
                "failed: sheet \"Data\", cell A1 has a type \"x\" that no workbook's cell has\n"},
    HostileCase{"a number that is none", "<row r=\"1\"><c r=\"A1\"><v>1,5</v></c></row>", "",
                "failed: sheet \"Data\", cell A1 holds \"1,5\" as its number, which is none\n"},
    HostileCase{"a shared string not held", "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>3</v></c></row>", "<si><t>a</t></si>",
                "failed: sheet \"Data\", cell A1 names shared string \"3\", which the workbook does not hold\n"},
    HostileCase{"rows out of order", "<row r=\"2\"><c><v>1</v></c></row><row r=\"1\"><c><v>1</v></c></row>", "",
                "2: A n 1\nfailed: sheet \"Data\": row 1 stands after row 2 (xl/worksheets/sheet1.xml is damaged)\n"},
    HostileCase{"a cell past XFD", "<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>", "",
                "failed: sheet \"Data\", row 1: a cell named \"XFE1\", which is no cell of that row "
                "(xl/worksheets/sheet1.xml is damaged)\n"},
    HostileCase{"a merged area's other cells",
                "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><v>2</v></c><c r=\"C1\"><v>3</v></c></row>"
                "<row r=\"2\"><c r=\"A2\"><v>4</v></c><c r=\"B2\"><v>5</v></c></row>"
                "</sheetData><mergeCells><mergeCell ref=\"A1:B2\"/></mergeCells><sheetData>",
                "", "1: A n 1 | C n 3\n"}));

// The workbook still opens, and the failure comes when the sheet is begun, as the prefix without
// \"open\" shows. The message names the part by its resolved path and not by the roundabout target
// in the relationships.
TEST(OfficePackages, ASheetPartMissingIsNamed)
{
    ZipWriter z;
    OfficeParts(z);
    z.Add("xl/sharedStrings.xml", Strings(""));
    EXPECT_EQ(Read(z.Finish()),
              "failed: sheet \"Data\" is missing: the package has no part xl/worksheets/sheet1.xml\n");
}

// Writes its own parts, because it needs two sheets of different kinds. It has no content types
// and no shared strings, and must open without them.
TEST(OfficePackages, AChartsheetIsNamedButHoldsNoCells)
{
    ZipWriter z;
    z.Add("_rels/.rels",
          "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
          "officeDocument\" Target=\"/xl/workbook.xml\"/></Relationships>");
    // Chart stands first although its relationship and sheet numbers are higher, so the list must
    // follow the order of the sheets element. The hidden state must not drop Data.
    z.Add("xl/workbook.xml", std::string("<?xml version=\"1.0\"?><workbook xmlns=\"") + mainNs +
                                 "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                                 "<workbookPr date1904=\"true\"/><sheets><sheet name=\"Chart\" sheetId=\"2\" r:id=\"rId2\"/>"
                                 "<sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\" state=\"hidden\"/></sheets></workbook>");
    z.Add("xl/_rels/workbook.xml.rels",
          "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
          "worksheet\" Target=\"worksheets/sheet1.xml\"/>"
          "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
          "chartsheet\" Target=\"chartsheets/sheet1.xml\"/></Relationships>");
    // The cell holds a date in ISO form, not a day number, so the 1904 setting above must not
    // shift it.
    z.Add("xl/worksheets/sheet1.xml", SheetXml("<row r=\"1\"><c r=\"A1\" t=\"d\"><v>2024-01-08</v></c></row>"));
    TempFile file(z.Finish());
    csv::InputFile in;
    std::string why;
    ASSERT_TRUE(in.Open(file.name(), why)) << why;
    csv::Workbook book;
    ASSERT_TRUE(book.Open(in, why)) << why;
    EXPECT_EQ(book.Sheets(), (std::vector<std::string>{"Chart", "Data"}));
    // Begins both sheets on the same book, so a refused sheet must leave the book fit to read
    // another.
    EXPECT_EQ(Rows(book, 0), "failed: sheet \"Chart\" is a chart, which holds no cells: choose a worksheet\n");
    EXPECT_EQ(Rows(book, 1), "1: A d 2024-01-08\n");
}

TEST(OfficePackages, AnEncryptedPartIsNamed)
{
    ZipWriter z;
    z.Add("_rels/.rels",
          "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
          "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    // The data is in fact plain XML with the flag set, so the refusal expected has to come from
    // the flag. The part is the first that the package's relationships lead to, which is why
    // opening already fails.
    z.Add("xl/workbook.xml", "<workbook/>", true, true);
    EXPECT_EQ(Read(z.Finish()), "open failed: the workbook part (xl/workbook.xml) is encrypted: open the workbook, "
                                "save it without a password, and read that copy");
}

// A Word file's relationship has the same type as a workbook's, so its presence does not prove a
// spreadsheet. The reader must look at what it points to, and say what it found.
TEST(OfficePackages, AWordDocumentIsNoSpreadsheet)
{
    ZipWriter z;
    z.Add("_rels/.rels",
          "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
          "officeDocument\" Target=\"word/document.xml\"/></Relationships>");
    z.Add("word/document.xml", "<?xml version=\"1.0\"?><w:document xmlns:w=\"http://schemas.openxmlformats.org/"
                               "wordprocessingml/2006/main\"><w:body/></w:document>");
    EXPECT_EQ(Read(z.Finish()), "open failed: a Word document, not a spreadsheet");
}

TEST(OfficePackages, APlainZipIsNoSpreadsheet)
{
    // Has neither relationships nor a mimetype entry, the two starting points that the other
    // packages here offer.
    ZipWriter z;
    z.Add("notes.txt", "hello");
    EXPECT_EQ(Read(z.Finish()), "open failed: a ZIP archive, but no spreadsheet: it holds neither an Excel workbook's "
                                "parts nor an OpenDocument spreadsheet's");
}

TEST(OfficePackages, AnOpenDocumentTextIsNoSpreadsheet)
{
    ZipWriter z;
    // Stored and not deflated, and the first entry, as OpenDocument wants it. The refusal quotes
    // these bytes, so they have to be read before the content is judged.
    z.Add("mimetype", "application/vnd.oasis.opendocument.text", false);
    z.Add("content.xml", "<?xml version=\"1.0\"?><x/>");
    EXPECT_EQ(Read(z.Finish()), "open failed: an OpenDocument file of another kind "
                                "(application/vnd.oasis.opendocument.text), not a spreadsheet");
}

// The archive itself is small, since a run of one letter packs tightly, but the text would take a
// gigabyte if held. The refusal comes on opening, at 8 MiB, because the strings are needed before
// a cell can name one.
TEST(OfficePackages, AGigabyteSharedStringIsRefusedUnheld)
{
    ZipWriter z;
    OfficeParts(z);
    z.Add("xl/worksheets/sheet1.xml", SheetXml("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"));
    z.AddLarge("xl/sharedStrings.xml", StringsHead() + "<si><t>", 'a',
               std::size_t{1} << 30, "</t></si></sst>");
    EXPECT_EQ(Read(z.Finish()), "open failed: the workbook's shared strings (xl/sharedStrings.xml) hold more than "
                                "8 MiB of text, past what this reads: save the sheet as CSV and read that");
}

// The same size placed in the sheet, so the workbook opens and the failure comes from reading the
// row. It can therefore name the cell, and the limit is the one for a single cell, 16 MiB.
TEST(OfficePackages, ACellOfAGigabyteIsRefusedByName)
{
    ZipWriter z;
    OfficeParts(z);
    z.AddLarge("xl/worksheets/sheet1.xml", SheetHead() + "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>", 'a', std::size_t{1} << 30, "</t></is></c></row></sheetData></worksheet>");
    z.Add("xl/sharedStrings.xml", Strings(""));
    EXPECT_EQ(Read(z.Finish()),
              "failed: sheet \"Data\", cell A1 holds more than 16 MiB of text, past what a cell may hold here\n");
}

// An OpenDocument package around a table's rows.
std::string Ods(const std::string& rows)
{
    // The least that passes for a spreadsheet: the mimetype, stored and first, and one content
    // part with a single table named T. There are no styles, so a value's type comes from its
    // attributes alone.
    ZipWriter z;
    z.Add("mimetype", "application/vnd.oasis.opendocument.spreadsheet", false);
    z.Add("content.xml",
          "<?xml version=\"1.0\"?><office:document-content "
          "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
          "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
          "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:spreadsheet>"
          "<table:table table:name=\"T\">" +
              rows + "</table:table></office:spreadsheet></office:body></office:document-content>");
    return z.Finish();
}

struct OdsCase {
    const char* what;
    // The XML that goes inside the table element, which may hold columns, groups and header rows
    // as well as rows.
    const char* rows;
    const char* given;
};

void PrintTo(const OdsCase& c, std::ostream* os)
{
    *os << c.what;
}

class OdsSheets : public testing::TestWithParam<OdsCase> {};

TEST_P(OdsSheets, GiveTheCellsOrSayWhatIsWrong)
{
    EXPECT_EQ(Read(Ods(GetParam().rows)), GetParam().given);
}

// In the first case the count 3 gives three spaces and a missing count gives one. In the repeated
// row two cells fill A and B, five empty ones pass over C to G, and the next is H. The row is
// given once with its count, and the following row is number 1 + 3 = 4. A time of 59.5 seconds
// rounds to a full minute. A string value given as an attribute wins over the paragraph shown.
INSTANTIATE_TEST_SUITE_P(Made, OdsSheets, testing::Values(
    OdsCase{"a paragraph's spaces, tab, line break, span and link; paragraphs joined; a note left out",
            "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>a<text:s text:c=\"3\"/>b"
            "<text:s/>c<text:tab/>d<text:line-break/>e <text:span>f<text:a>g</text:a></text:span></text:p>"
            "<text:p>second</text:p><office:annotation><text:p>a note</text:p></office:annotation>"
            "</table:table-cell></table:table-row>",
            "1: A s a   b c\td\ne fg\nsecond\n"},
    OdsCase{"a repeated row with content: one row, its count",
            "<table:table-row table:number-rows-repeated=\"3\"><table:table-cell table:number-columns-repeated=\"2\" "
            "office:value-type=\"float\" office:value=\"7\"/><table:table-cell table:number-columns-repeated=\"5\"/>"
            "<table:table-cell office:value-type=\"boolean\" office:boolean-value=\"false\"/></table:table-row>"
            "<table:table-row><table:table-cell/><table:table-cell office:value-type=\"string\"><text:p>x</text:p>"
            "</table:table-cell></table:table-row>",
            "1x3: A n 7 | B n 7 | H b FALSE\n4: B s x\n"},
    OdsCase{"covered cells are empty, their content hidden",
            "<table:table-row><table:table-cell table:number-columns-spanned=\"2\" office:value-type=\"string\">"
            "<text:p>first</text:p></table:table-cell><table:covered-table-cell office:value-type=\"string\">"
            "<text:p>hidden</text:p></table:covered-table-cell></table:table-row>",
            "1: A s first\n"},
    OdsCase{"dates, times, percentages and currencies",
            "<table:table-row><table:table-cell office:value-type=\"date\" office:date-value=\"2024-01-08\"/>"
            "<table:table-cell office:value-type=\"date\" office:date-value=\"2024-01-08T09:30:00.4\"/>"
            "<table:table-cell office:value-type=\"time\" office:time-value=\"PT09H30M00S\"/>"
            "<table:table-cell office:value-type=\"time\" office:time-value=\"PT00H00M59.5S\"/>"
            "<table:table-cell office:value-type=\"percentage\" office:value=\"0.125\"/>"
            "<table:table-cell office:value-type=\"currency\" office:currency=\"HUF\" office:value=\"1234.5\"/>"
            "</table:table-row>",
            "1: A d 2024-01-08 | B d 2024-01-08 09:30:00 | C s 09:30:00 | D s 00:01:00 | E n 0.125 | F n 1234.5\n"},
    OdsCase{"a cell with text and no value type, and one with a string value",
            "<table:table-row><table:table-cell><text:p>plain</text:p></table:table-cell>"
            "<table:table-cell office:value-type=\"string\" office:string-value=\"given\"><text:p>shown</text:p>"
            "</table:table-cell></table:table-row>",
            "1: A s plain | B s given\n"},
    OdsCase{"rows inside header rows and groups",
            "<table:table-column/><table:table-header-rows><table:table-row><table:table-cell office:value-type="
            "\"string\"><text:p>h</text:p></table:table-cell></table:table-row></table:table-header-rows>"
            "<table:table-row-group><table:table-row><table:table-cell office:value-type=\"float\" "
            "office:value=\"1e-7\"/></table:table-row></table:table-row-group>",
            "1: A s h\n2: A n 1e-07\n"},
    OdsCase{"a date that is none",
            "<table:table-row><table:table-cell office:value-type=\"date\" office:date-value=\"2024-02-30\"/>"
            "</table:table-row>",
            "failed: sheet \"T\", cell A1 holds \"2024-02-30\" as its date value, which is none\n"}));

// Empty rows come in both ways, as one row with a large count and as a million separate elements,
// some 54 MB of XML. The value after them must still be numbered 2000001. Laid out cell by cell,
// the first row alone would be over sixteen thousand million cells.
TEST(OpenDocumentPackages, AMillionRepeatedEmptyRowsCostNothing)
{
    std::string rows = "<table:table-row table:number-rows-repeated=\"1000000\"><table:table-cell "
                       "table:number-columns-repeated=\"16384\"/></table:table-row>";
    std::string many;
    for (int i = 0; i < 1000000; ++i) {
        many += "<table:table-row><table:table-cell/></table:table-row>";
    }
    const std::string last = "<table:table-row><table:table-cell office:value-type=\"float\" office:value=\"1\"/>"
                             "</table:table-row>";
    // The clock also covers building and packing the archive, and the limit is generous, so that a
    // slow machine passes while work in proportion to the repeated cells does not.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Read(Ods(rows + many + last)), "2000001: A n 1\n");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

// 16385 is one more than the columns of a sheet. The cell has content, so its copies cannot be
// skipped like empty ones, and the message names the first of them, A1, where the count stands.
TEST(OpenDocumentPackages, RepeatedCellsWithContentStopAtTheLastColumn)
{
    EXPECT_EQ(Read(Ods("<table:table-row><table:table-cell table:number-columns-repeated=\"16385\" "
                       "office:value-type=\"float\" office:value=\"1\"/></table:table-row>")),
              "failed: sheet \"T\", cell A1 is repeated past column XFD, the last a sheet may have\n");
}

// The cell has a formula but no value type, which without the formula would make it an empty cell
// and leave it out silently. The empty cell before it checks that the name counts on to B1.
TEST(OpenDocumentPackages, AFormulaWithNoValueIsNamed)
{
    EXPECT_EQ(Read(Ods("<table:table-row><table:table-cell/><table:table-cell table:formula=\"of:=1+1\"/>"
                       "</table:table-row>")),
              "failed: sheet \"T\", cell B1 holds a formula with no value saved: open the workbook in LibreOffice "
              "and save it again, which saves each formula's value, then read that copy\n");
}

// A type the reader does not know must stop the reading and be quoted, and not be passed over as
// an empty cell, since the value would then be missing without notice.
TEST(OpenDocumentPackages, AnUnknownValueTypeIsNamed)
{
    EXPECT_EQ(Read(Ods("<table:table-row><table:table-cell office:value-type=\"complex\"/></table:table-row>")),
              "failed: sheet \"T\", cell A1 has a value type \"complex\" that no spreadsheet's cell has\n");
}

}  // namespace
