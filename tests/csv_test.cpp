// erosodes-csv's rooms, each on its own: text decoded and encoded, values in
// each convention, dates in every layout, records split as RFC 4180 says,
// the file's shape found from its lines, and whole conversions that read,
// refuse or ask.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "Convert.h"
#include "Dates.h"
#include "Memory.h"
#include "Options.h"
#include "Records.h"
#include "Text.h"
#include "Values.h"
#include "temp_file.h"

namespace {

using csv::Encoding;
using csv::Mark;

// --- Text ---------------------------------------------------------------

// The whole of bytes decoded in pieces of the given size, as reads hand
// them over; why is set where decoding fails.
std::string Decoded(const std::string& bytes, Encoding given, Encoding fallback, std::size_t piece,
                    std::string& why, bool* raw = nullptr)
{
    // One decoder serves all the pieces, so it has to carry a character cut by a piece's end over
    // to the next call.
    csv::Decoder d(given, fallback);
    std::string out;
    // The step that reaches the end is marked last, so five bytes in pieces of two go as 2, 2 and
    // 1, with last set on the third. The loop has no condition of its own because empty input
    // still needs one call, with last true.
    for (std::size_t at = 0;; at += piece) {
        const bool last = at + piece >= bytes.size();
        if (!d.Decode(std::string_view(bytes).substr(std::min(at, bytes.size()), piece), last, out)) {
            why = d.Fault();
            return out;
        }
        if (last) {
            break;
        }
    }
    // Asked after the last piece, when the decoder has seen everything. A failed decoding has
    // returned earlier and leaves the caller's flag as it was.
    if (raw != nullptr) {
        *raw = d.Raw();
    }
    return out;
}

// One file's bytes with the encoding the user names and the fallback of the system. As an empty
// text stands for failure, a case that rightly decodes to nothing cannot be written here.
struct DecodeCase {
    const char* what;
    std::string bytes;
    Encoding given;
    Encoding fallback;
    std::string text;  // UTF-8; empty where decoding fails
};

// GoogleTest prints a failing parameter with this operator; the case's description is easier to
// read there than its raw bytes. The other case types below have one for the same reason.
std::ostream& operator<<(std::ostream& os, const DecodeCase& c)
{
    return os << c.what;
}

class Decoding : public testing::TestWithParam<DecodeCase> {};

TEST_P(Decoding, GivesTheSameTextInPiecesOfAnySize)
{
    const DecodeCase& c = GetParam();
    // Pieces of 1, 2, 3 and 7 bytes cut through marks, multi-byte characters and surrogate pairs
    // at different places. Each case in the table is shorter than 64 bytes, so the two largest
    // sizes hand it over whole.
    for (const std::size_t piece : {1U, 2U, 3U, 7U, 64U, 100000U}) {
        std::string why;
        const std::string text = Decoded(c.bytes, c.given, c.fallback, piece, why);
        // For a failing case the reason alone is checked. The text is not, because pieces decoded
        // before the fault may already have been appended to it.
        if (c.text.empty()) {
            EXPECT_FALSE(why.empty()) << "piece " << piece;
        } else {
            EXPECT_EQ(text, c.text) << "piece " << piece << ": " << why;
        }
    }
}

const std::string hungarian1250 = "D\xE1tum;Z\xE1r\xF3;\xF5\xFB";  // Dátum;Záró;őű in windows-1250
// The same text as above: 13 bytes there and 18 here, since its five accented letters take two
// bytes each in UTF-8.
const std::string hungarianUtf8 = "D\xC3\xA1tum;Z\xC3\xA1r\xC3\xB3;\xC5\x91\xC5\xB1";

// Strings with zero bytes are given their length, or they would end at the first zero. The literal
// is split before its digits because \0 followed by 2 would be read as one octal escape. The
// surrogates D83D and DE00 join to U+1F600: 0x3D shifted left by ten is 0xF400, plus 0x200, plus
// 0x10000. A lone surrogate becomes U+FFFD, while half a code unit at the end is a failure.
INSTANTIATE_TEST_SUITE_P(Files, Decoding, testing::Values(
    DecodeCase{"UTF-8 with its mark", "\xEF\xBB\xBF" + hungarianUtf8, Encoding::automatic, Encoding::automatic,
               hungarianUtf8},
    DecodeCase{"UTF-16LE with its mark", std::string("\xFF\xFEZ\0\xE1\0\x3D\xD8\x00\xDE", 10), Encoding::automatic,
               Encoding::automatic, "Z\xC3\xA1\xF0\x9F\x98\x80"},
    DecodeCase{"UTF-16BE with its mark, a lone surrogate", std::string("\xFE\xFF\0Z\xD8\x3D", 6), Encoding::automatic,
               Encoding::automatic, "Z\xEF\xBF\xBD"},
    DecodeCase{"UTF-16LE without a mark, known by its zero bytes",
               std::string("D\0a\0t\0e\0,\0C\0l\0o\0s\0e\0\n\0" "2\0" "0\0" "2\0" "4\0", 30), Encoding::automatic,
               Encoding::automatic, "Date,Close\n2024"},
    DecodeCase{"UTF-16 cut in half a character", std::string("\xFF\xFEZ\0\x31", 5), Encoding::automatic,
               Encoding::automatic, ""},
    DecodeCase{"windows-1250 named", hungarian1250, Encoding::windows1250, Encoding::automatic, hungarianUtf8},
    DecodeCase{"windows-1250 as the fallback of a file that is not UTF-8", hungarian1250, Encoding::automatic,
               Encoding::windows1250, hungarianUtf8},
    DecodeCase{"UTF-8 kept where the fallback would read it otherwise", hungarianUtf8, Encoding::automatic,
               Encoding::windows1250, hungarianUtf8},
    DecodeCase{"UTF-8, then a byte that is not, with a fallback", hungarianUtf8 + "\xE1", Encoding::automatic,
               Encoding::windows1250, ""},
    DecodeCase{"not UTF-8 where UTF-8 is named", hungarian1250, Encoding::utf8, Encoding::windows1250, ""},
    DecodeCase{"macintosh", "Z\x87r\x97", Encoding::macintosh, Encoding::automatic, "Z\xC3\xA1r\xC3\xB3"},
    DecodeCase{"ISO-8859-1", "\xE1\xA0", Encoding::iso88591, Encoding::automatic, "\xC3\xA1\xC2\xA0"}));

TEST(Decoding, PassesBytesThatAreNotUtf8ThroughWithoutAFallbackAndSaysSo)
{
    std::string why;
    bool raw = false;
    // With no encoding named and no fallback the result is the input byte for byte, and the flag
    // is what tells the caller so. The second decoding starts with the flag true from the first,
    // which shows that a clear result is written too.
    EXPECT_EQ(Decoded(hungarian1250, Encoding::automatic, Encoding::automatic, 5, why, &raw), hungarian1250);
    EXPECT_TRUE(raw);
    Decoded(hungarianUtf8, Encoding::automatic, Encoding::automatic, 5, why, &raw);
    EXPECT_FALSE(raw);
}

TEST(Encodings, AreNamedAsUsersWriteThem)
{
    // Letter case, a hyphen or an underscore, and aliases such as cp1252 and latin2 make no
    // difference, while an unknown name gives nullopt instead of a default. Windows code page
    // 65001 is UTF-8, for which automatic detection is enough.
    EXPECT_EQ(csv::EncodingNamed("Windows-1250"), Encoding::windows1250);
    EXPECT_EQ(csv::EncodingNamed("cp1252"), Encoding::windows1252);
    EXPECT_EQ(csv::EncodingNamed("UTF_16le"), Encoding::utf16le);
    EXPECT_EQ(csv::EncodingNamed("latin2"), Encoding::iso88592);
    EXPECT_EQ(csv::EncodingNamed("ebcdic"), std::nullopt);
    EXPECT_EQ(csv::OfCodePage(1250), Encoding::windows1250);
    EXPECT_EQ(csv::OfCodePage(65001), Encoding::automatic);
}

TEST(Utf16, RoundTripsEveryPlaneAndReplacesWhatIsBroken)
{
    const std::string text = "a\xC3\xA1\xE2\x82\xAC\xF0\x9F\x98\x80";  // a á € 😀
    const std::u16string wide = csv::Utf16Of(text);
    // Four characters of 1, 2, 3 and 4 bytes in UTF-8 become five code units, as the last needs a
    // surrogate pair.
    EXPECT_EQ(wide, (std::u16string{u'a', 0xE1, 0x20AC, 0xD83D, 0xDE00}));
    EXPECT_EQ(csv::Utf8Of(wide), text);
    // 0xE1 opens a three-byte sequence, but z cannot continue it: the broken byte alone is
    // replaced by U+FFFD and z is kept. The line below checks the same in the other direction,
    // with a high surrogate that has no partner.
    EXPECT_EQ(csv::Utf16Of("a\xE1z"), (std::u16string{u'a', 0xFFFD, u'z'}));
    EXPECT_EQ(csv::Utf8Of(std::u16string{0xD800, u'z'}), "\xEF\xBF\xBDz");
}

TEST(Folded, NamesAlikeInAnyCaseComposedOrApart)
{
    // Folding has to undo both case and composition: an accented letter may be one code point or a
    // plain letter followed by U+0301. The accent itself still counts, so Zaro does not match
    // Záró.
    EXPECT_EQ(csv::Folded("Z\xC3\x81R\xC3\x93"), csv::Folded("z\xC3\xA1r\xC3\xB3"));       // ZÁRÓ, záró
    EXPECT_EQ(csv::Folded("Za\xCC\x81ro\xCC\x81"), csv::Folded("Z\xC3\xA1r\xC3\xB3"));     // decomposed
    EXPECT_EQ(csv::Folded("\xC5\x90SZ"), csv::Folded("\xC5\x91sz"));                      // ŐSZ, ősz
    EXPECT_EQ(csv::Folded("\xD0\x9A\xD1\x83\xD1\x80\xD1\x81"), "\xD0\xBA\xD1\x83\xD1\x80\xD1\x81");  // Курс
    EXPECT_NE(csv::Folded("Zaro"), csv::Folded("Z\xC3\xA1r\xC3\xB3"));
}

// Every way to write the Turkish i's, in either case, composed or apart,
// folds as i: names are matched without knowing their language.
TEST(Folded, EveryIDottedOrDotlessIsTheSameLetter)
{
    // Besides the plain letters these are U+0130, the capital with a dot, U+0131, the small one
    // without, and forms followed by the combining dot above, U+0307. That last mark has to vanish
    // in folding, or lowering the dotted capital would leave a stray dot.
    const std::string ways[] = {"I", "i", "\xC4\xB0", "\xC4\xB1", "I\xCC\x87", "i\xCC\x87", "\xC4\xB1\xCC\x87"};
    for (const std::string& way : ways) {
        EXPECT_EQ(csv::Folded(way), "i") << csv::Printable(way);
    }
}

// Two names and whether they must fold to the same text. Pairs that must stay apart matter as
// much, since a folding that dropped too much would match the wrong column.
struct FoldCase {
    const char* name;
    const char* other;
    bool alike;
};

std::ostream& operator<<(std::ostream& os, const FoldCase& c)
{
    return os << csv::Printable(c.name) << " and " << csv::Printable(c.other);
}

class FoldedPair : public testing::TestWithParam<FoldCase> {};

TEST_P(FoldedPair, MatchesAsATurkishReaderExpects)
{
    const FoldCase& c = GetParam();
    // Comparing the outcome with alike, instead of expecting equality, lets one body check both
    // kinds of pair.
    EXPECT_EQ(csv::Folded(c.name) == csv::Folded(c.other), c.alike);
}

// The dotted and dotless i merge, but nothing else may merge with them: ş stays different from s,
// and a j keeps a dot above it. For z with a dot the composed and decomposed spellings must meet,
// so the mark is composed there and not dropped.
INSTANTIATE_TEST_SUITE_P(TurkishNames, FoldedPair, testing::Values(
    FoldCase{"F\xC4\xB0YAT", "Fiyat", true},                       // FİYAT
    FoldCase{"FIYAT", "Fiyat", true},
    FoldCase{"KAPANI\xC5\x9E", "Kapan\xC4\xB1\xC5\x9F", true},    // KAPANIŞ, Kapanış
    FoldCase{"kapani\xCC\x87\xC5\x9F", "KAPAN\xC4\xB0\xC5\x9E", true},  // İ lowered without the Turkish rule
    FoldCase{"A\xC3\x87ILI\xC5\x9E", "A\xC3\xA7\xC4\xB1l\xC4\xB1\xC5\x9F", true},  // AÇILIŞ, Açılış
    FoldCase{"Kapan\xC4\xB1\xC5\x9F", "Kapanis", false},         // the cedilla still counts
    FoldCase{"Price", "PRICE", true},
    FoldCase{"Price", "Prize", false},
    // Only an i's dot is its own: another letter's dot above stays.
    FoldCase{"j\xCC\x87", "j", false},
    FoldCase{"z\xCC\x87", "\xC5\xBC", true}));                    // ż decomposed and composed

TEST(Printable, ShowsControlsAndBytesThatAreNotUtf8)
{
    // The byte E1 is followed by C3, which cannot continue it, so it is shown as an escape; C3 A1
    // after it is a whole character and passes unchanged. The tab gets its short escape and the
    // byte 01 its hexadecimal one.
    EXPECT_EQ(csv::Printable("a\tb\x01\xE1\xC3\xA1"), "a\\tb\\x01\\xE1\xC3\xA1");
}

// --- Values -------------------------------------------------------------

struct ValueCase {
    // A cell and what it reads as when the full stop is the decimal mark and when the comma is.
    // nullopt says that the cell is no number in that convention, which differs from reading as
    // some other value.
    const char* cell;
    std::optional<std::string> point;
    std::optional<std::string> comma;
    const char* unit = "";
};

std::ostream& operator<<(std::ostream& os, const ValueCase& c)
{
    return os << '"' << c.cell << '"';
}

class ValueReads : public testing::TestWithParam<ValueCase> {};

TEST_P(ValueReads, InEachConventionAsWrittenWithAFullStop)
{
    const ValueCase& c = GetParam();
    // The cell is read once, without choosing a convention. The result says which conventions are
    // possible, and Normalize then writes the digits for one of them.
    const csv::Number n = csv::ReadNumber(c.cell);
    for (const Mark mark : {Mark::point, Mark::comma}) {
        const auto& want = mark == Mark::point ? c.point : c.comma;
        EXPECT_EQ(mark == Mark::point ? n.point : n.comma, want.has_value());
        std::string got;
        // Normalize is called where a number is expected, and its failure there is reported
        // separately. Where none is expected, the flag compared above has already settled the
        // case.
        if (want && csv::Normalize(n.digits, mark, got)) {
            EXPECT_EQ(got, *want);
        } else if (want) {
            ADD_FAILURE() << "no number with " << (mark == Mark::point ? "a point" : "a comma");
        }
    }
    // The conventions agree when both read the cell and give the same text: 401 does, 1.085 does
    // not, being 1.085 or 1085, and a cell that neither can read does not count as agreement.
    EXPECT_EQ(n.same, c.point && c.comma && *c.point == *c.comma);
    EXPECT_EQ(n.unit, c.unit);
}

// Keeps the table readable: a cell with no in both places is no number at all.
const std::optional<std::string> no;

// A group of thousands has three digits after one to three others. So 1,234 is 1234 or 1.234, but
// 1.0841 has four digits after its stop, 1234,567 has four before its comma and 0,912 starts with
// zero, which leaves each one reading. Normalized text drops a leading plus and writes a small e,
// so 1,5E+03 becomes 1.5e03. Literals are split after an escape such as \xA0 because the digits
// that follow would be taken into it.
INSTANTIATE_TEST_SUITE_P(Cells, ValueReads, testing::Values(
    ValueCase{"401.25", "401.25", no},
    ValueCase{"401,25", no, "401.25"},
    ValueCase{"401", "401", "401"},
    ValueCase{" -12.5 ", "-12.5", no},
    ValueCase{"+7", "7", "7"},
    ValueCase{".5", "0.5", no},
    ValueCase{"-,5", no, "-0.5"},
    ValueCase{"12.", "12", no},
    // Thousands in either convention, and where the groups rule one out.
    ValueCase{"1,234.50", "1234.50", no},
    ValueCase{"1.234,50", no, "1234.50"},
    ValueCase{"1,234", "1234", "1.234"},
    ValueCase{"1.085", "1.085", "1085"},
    ValueCase{"-1.085", "-1.085", "-1085"},
    ValueCase{"1.0841", "1.0841", no},
    ValueCase{"1234,567", no, "1234.567"},
    ValueCase{"0,912", no, "0.912"},
    ValueCase{"1,23,456", no, no},
    ValueCase{"1 234,5", no, "1234.5"},
    ValueCase{"1\xC2\xA0" "234", "1234", "1234"},
    ValueCase{"1\xE2\x80\xAF" "234.5", "1234.5", no},
    ValueCase{"1 234 567", "1234567", "1234567"},
    ValueCase{"\xE2\x88\x92" "3.5", "-3.5", no},
    // Exponents, as R and Excel write small numbers.
    ValueCase{"1.5e-05", "1.5e-05", no},
    ValueCase{"1,5E+03", no, "1.5e03"},
    ValueCase{"2e", no, no},
    // A currency or a unit beside the number, as price sites write them.
    ValueCase{"401,25 Ft", no, "401.25", "Ft"},
    ValueCase{"$401.25", "401.25", no, "$"},
    ValueCase{"\xE2\x82\xAC 1.234,50", no, "1234.50", "\xE2\x82\xAC"},
    ValueCase{"EUR 401.25", "401.25", no, "EUR"},
    ValueCase{"3,5%", no, "3.5", "%"},
    ValueCase{"401,25 Ft.", no, "401.25", "Ft."},
    ValueCase{"1 234,5 k\xC4\x8D", no, "1234.5", "k\xC4\x8D"},
    // Swiss prices, with an apostrophe or a typographic one.
    ValueCase{"1'234.50", "1234.50", no},
    ValueCase{"1\xE2\x80\x99" "234.50", "1234.50", no},
    ValueCase{"12'34.5", no, no},
    // What is no number.
    ValueCase{"", no, no},
    ValueCase{"-", no, no},
    ValueCase{"401.25 apples", no, no},
    ValueCase{"$401.25 USD", no, no},
    ValueCase{"NaN", no, no},
    ValueCase{"1.2.3", no, no},
    ValueCase{"2024-01-02", no, no}));

TEST(Missing, IsEveryMarkerSourcesWriteInAnyCase)
{
    for (const char* cell : {"", " ", ".", "-", "N/A", "NA", "n/a", "n.a.", "null", "NULL", "NaN", "#N/A", "--"}) {
        EXPECT_TRUE(csv::IsMissing(cell)) << cell;
    }
    // The whole cell must be a marker: N/A/B merely starts with one. Zero is a value and must not
    // be dropped as missing.
    for (const char* cell : {"0", "none", "N/A/B", "401"}) {
        EXPECT_FALSE(csv::IsMissing(cell)) << cell;
    }
}

// --- Dates --------------------------------------------------------------

using csv::DayOrder;

// A cell, the set of orders in which it is a date, and its day. A day of 0 means that the day is
// not checked, which is how cases that test the orders alone are written.
struct DateCase {
    const char* cell;
    unsigned orders;       // Bit of each order it reads in
    std::int64_t day = 0;  // days from 1970 in the first of them
};

std::ostream& operator<<(std::ostream& os, const DateCase& c)
{
    return os << '"' << c.cell << '"';
}

class DateReads : public testing::TestWithParam<DateCase> {};

constexpr unsigned ymd = csv::Bit(DayOrder::yearFirst);
constexpr unsigned dmy = csv::Bit(DayOrder::dayFirst);
constexpr unsigned mdy = csv::Bit(DayOrder::monthFirst);
// A date whose month is named, or that has no day at all, leaves nothing to confuse, so it is
// readable in all three orders.
constexpr unsigned any = ymd | dmy | mdy;
// Counted in days from 1970-01-01: 1704067200 seconds is the start of 2024, and divided by 86400
// gives 19723; seven days later is 19730.
constexpr std::int64_t jan8 = 19730;  // 2024-01-08

TEST_P(DateReads, AsADayInEachOrderItCanBeRead)
{
    const DateCase& c = GetParam();
    const csv::Date d = csv::ReadDate(c.cell);
    EXPECT_EQ(d.orders, c.orders);
    for (const DayOrder o : csv::dayOrders) {
        // The first order that fits is checked and the loop stops. For 08.01.2024 the expected 8
        // January is the day-first reading, so that order has to come before month-first in
        // dayOrders. In and At are found through their csv::Date argument, without a using.
        if (In(d, o) && c.day != 0) {
            // At gives seconds, so dividing by 86400 drops the time of day and leaves the day
            // number.
            EXPECT_EQ(At(d, o) / 86400, c.day);
            break;
        }
    }
}

// Days are counted in UTC, so midnight at +01:00 falls on the day before, jan8 - 1. 8 March is 60
// days after 8 January in a leap year: 23 left in January, 29 in February and 8. A month alone
// stands for its first day, jan8 - 7. A 0 marks what must not pass for a date: days that do not
// exist, mixed separators, two-digit years in front, and 2024.01, which could be a value.
INSTANTIATE_TEST_SUITE_P(Layouts, DateReads, testing::Values(
    DateCase{"2024-01-08", ymd, jan8},
    DateCase{"2024.01.08.", ymd, jan8},
    DateCase{"2024. 01. 08.", ymd, jan8},
    DateCase{"2024/1/8", ymd, jan8},
    DateCase{"20240108", ymd, jan8},
    DateCase{"08.01.2024", dmy | mdy, jan8},
    DateCase{"13/01/2024", dmy},
    DateCase{"01/13/2024", mdy},
    DateCase{"1/8/24", dmy | mdy},
    DateCase{"Jan 08, 2024", any, jan8},
    DateCase{"January 8, 2024", any, jan8},
    DateCase{"08-Jan-2024", any, jan8},
    DateCase{"8 January 2024", any, jan8},
    DateCase{"08-Jan-24", any, jan8},
    DateCase{"2024. jan. 8.", any, jan8},
    DateCase{"2024. janu\xC3\xA1r 8.", any, jan8},
    DateCase{"2024. m\xC3\xA1rc. 8.", any, jan8 + 60},
    DateCase{"2024-01-08 00:00:00+01:00", ymd, jan8 - 1},
    DateCase{"2024-01-08T09:30:00Z", ymd, jan8},
    DateCase{"2024-01-08T09:30:00.25-05:00", ymd, jan8},
    DateCase{"1/8/2024 9:30 AM", dmy | mdy},
    DateCase{"2024. 01. 08. 09:30", ymd, jan8},
    DateCase{"2024.01.08. 9:30:00", ymd, jan8},
    DateCase{"2024-01-08 09:30:00 CET", ymd, jan8},
    DateCase{"1/8/2024 9:30 AM EST", dmy | mdy},
    // German and French month names.
    DateCase{"8. J\xC3\xA4nner 2024", any, jan8},
    DateCase{"8. M\xC3\xA4rz 2024", any, jan8 + 60},
    DateCase{"8 janv. 2024", any, jan8},
    DateCase{"8 f\xC3\xA9vr. 2024", any, jan8 + 31},
    // A month alone, the first of it; not with full stops, as a value has.
    DateCase{"2024-01", any, jan8 - 7},
    DateCase{"01/2024", any, jan8 - 7},
    DateCase{"Jan 2024", any, jan8 - 7},
    DateCase{"2024 January", any, jan8 - 7},
    DateCase{"2024.01", 0},
    DateCase{"01.2024", 0},
    DateCase{"2024-02-29", ymd},
    DateCase{"2023-02-29", 0},
    DateCase{"2024-13-01", 0},
    DateCase{"2024-01.08", 0},
    DateCase{"24-01-08", 0},
    DateCase{"2024-01-08 noon", 0},
    DateCase{"13:00", 0},
    DateCase{"1/8/2024 13:30 PM", 0},
    DateCase{"Smarch 8, 2024", 0},
    DateCase{"401.25", 0},
    DateCase{"1.234.567", 0},
    DateCase{"12345678", 0}));

TEST(DateReads, TimesAndZonesCountInTheOrder)
{
    // Reads with the year first, which suits the ISO dates used here; the second lambda reads with
    // the month first, as 1/8/2024 has no year-first reading.
    const auto at = [](const char* cell) { return At(csv::ReadDate(cell), DayOrder::yearFirst); };
    EXPECT_LT(at("2024-01-08 09:30"), at("2024-01-08 09:31"));
    EXPECT_LT(at("2024-01-08 23:59:59"), at("2024-01-09"));
    // Ten o'clock at +01:00 and nine o'clock in UTC are one moment, so the offset has to be
    // subtracted before times are compared.
    EXPECT_EQ(at("2024-01-08T10:00:00+01:00"), at("2024-01-08T09:00:00Z"));
    const auto us = [](const char* cell) { return At(csv::ReadDate(cell), DayOrder::monthFirst); };
    // On a twelve-hour clock 12 PM is noon and 12:30 AM is half past midnight, so 12 needs its own
    // handling; adding twelve hours for PM alone would misplace both.
    EXPECT_LT(us("1/8/2024 11:59 AM"), us("1/8/2024 12:00 PM"));
    EXPECT_LT(us("1/8/2024 12:30 AM"), us("1/8/2024 1:00 AM"));
}

TEST(DateReads, ShapeWithoutADayIsStillLaidOutAsADate)
{
    // shaped tells a date that does not exist from text that is no date. The refusals further down
    // rest on that difference: 2024-02-30 "is no date", while the word in a total line gets a hint
    // about totals.
    EXPECT_TRUE(csv::ReadDate("2024-02-30").shaped);
    EXPECT_FALSE(csv::ReadDate("Total").shaped);
    EXPECT_TRUE(csv::NameSaysDates("observation_date"));
    EXPECT_TRUE(csv::NameSaysDates("Tag"));
    EXPECT_TRUE(csv::NameSaysDates("Jour"));
    // Names are judged with care, because a column called Data may hold anything. The accented
    // name below matches in capitals as well, so case does not count there.
    EXPECT_FALSE(csv::NameSaysDates("Data"));
    EXPECT_FALSE(csv::NameSaysDates("Volume"));
    EXPECT_TRUE(csv::NameSaysDates("D\xC3\x81TUM"));
    EXPECT_FALSE(csv::NameSaysDates("Napi z\xC3\xA1r\xC3\xB3"));
}

// --- Records ------------------------------------------------------------

std::vector<std::vector<std::string>> SplitAll(std::string_view text, csv::Delimiter d, std::vector<std::size_t>* lines = nullptr)
{
    // Splits a text that is held whole, and so passes true for the final argument from the start.
    // A failure ends the loop just as the end of the text does, so a caller sees it as missing
    // rows and not as an error.
    csv::Splitter s(d, true);
    std::vector<std::vector<std::string>> rows;
    std::size_t pos = 0;
    std::size_t line = 1;
    csv::Record r;
    std::string why;
    while (s.Split(text, pos, true, line, r, why) == csv::Splitter::Result::record) {
        // The fields are copied out because the same record is filled again by the next call.
        rows.emplace_back(r.fields.begin(), r.fields.end());
        if (lines != nullptr) {
            lines->push_back(r.line);
        }
    }
    return rows;
}

using Lines = std::vector<std::vector<std::string>>;

TEST(Splitting, TakesQuotedFieldsWithDelimitersDoubledQuotesAndLineBreaks)
{
    std::vector<std::size_t> lines;
    // Inside quotes a delimiter, a doubled quote and a line break belong to the field, and the
    // break keeps both its characters, \r\n. Blanks outside the quotes are dropped, as around the
    // second record's first field.
    EXPECT_EQ(SplitAll("a,\"b,c\",\"say \"\"hi\"\"\"\n \"two\r\nlines\" ,x\n", ',', &lines),
              (Lines{{"a", "b,c", "say \"hi\""}, {"two\r\nlines", "x"}}));
    EXPECT_EQ(lines, (std::vector<std::size_t>{1, 2}));
}

TEST(Splitting, TakesEveryLineEndAndRunsOfBlanksAsOneDelimiter)
{
    std::vector<std::size_t> lines;
    EXPECT_EQ(SplitAll("1\r2\r\n\"3\n3\"\n4;;\n5", ';', &lines), (Lines{{"1"}, {"2"}, {"3\n3"}, {"4", "", ""}, {"5"}}));
    EXPECT_EQ(lines, (std::vector<std::size_t>{1, 2, 3, 5, 6}));
    // With a blank as the delimiter, tabs count as blanks too, and blanks at either end of the
    // line make no empty fields.
    EXPECT_EQ(SplitAll("  2024-01-02 \t 401.25  \n", ' '), (Lines{{"2024-01-02", "401.25"}}));
}

TEST(Splitting, GivesTheSameRecordsHoweverTheTextArrives)
{
    const std::string text = "Date,Note\r\n2024-01-02,\"a \"\"b\"\"\r\nc\"\r\n2024-01-03,x\r";
    const Lines whole = SplitAll(text, ',');
    // Each position is tried, both ends included. The hard ones are between \r and \n, which must
    // stay one line end, and between two quotes, where the first might be a closing one.
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        // The text held up to cut, then all of it, as a read ends and the next comes.
        csv::Splitter s(',', true);
        Lines rows;
        std::size_t pos = 0;
        std::size_t line = 1;
        csv::Record r;
        std::string why;
        for (bool final = false;;) {
            const std::string_view held = final ? std::string_view(text) : std::string_view(text).substr(0, cut);
            // Position, line, record and splitter all live across the calls, so a record that was
            // cut short can go on when more text is held. Resetting one of them between calls
            // would repeat or lose fields.
            const auto result = s.Split(held, pos, final, line, r, why);
            if (result == csv::Splitter::Result::record) {
                rows.emplace_back(r.fields.begin(), r.fields.end());
            } else if (result == csv::Splitter::Result::more && !final) {
                // A request for more is answered once, with the whole text. After that, anything
                // but a record ends the loop, so a splitter that kept asking could not hang the
                // test.
                final = true;
            } else {
                break;
            }
        }
        EXPECT_EQ(rows, whole) << "cut at " << cut;
    }
}

TEST(Splitting, RefusesAQuoteThatNeverClosesTextAfterOneAndNul)
{
    for (const auto& [text, line] : std::vector<std::pair<std::string, std::size_t>>{
             {"a,b\nc,\"d\ne,f\n", 2}, {"a,\"b\"c\n", 1}, {std::string("a,b\nc\0d,e\n", 10), 2}}) {
        csv::Splitter s(',', true);
        std::size_t pos = 0;
        std::size_t at = 1;
        csv::Record r;
        std::string why;
        // Starts as a record so that the loop is entered; it then runs until the splitter gives
        // something else, leaving in at the line of the failure.
        csv::Splitter::Result result = csv::Splitter::Result::record;
        while (result == csv::Splitter::Result::record) {
            result = s.Split(text, pos, true, at, r, why);
        }
        EXPECT_EQ(result, csv::Splitter::Result::failed) << text;
        EXPECT_EQ(at, line) << text;
    }
}

// --- Whole conversions --------------------------------------------------

struct Converted {
    // What a conversion left behind, for tests to look into: values are filled where ok is true,
    // and failure has meaning where it is false.
    bool ok = false;
    std::vector<std::string> values;  // as Adat.txt holds them, oldest first
    csv::Outcome outcome;
    csv::Failure failure;
};

// Runs the program's own conversion on bytes put into a temporary file, since InputFile opens by
// name. It shares its name with the function under test, which is therefore called as
// csv::Convert.
Converted Convert(const std::string& bytes, const csv::Settings& settings = {})
{
    Converted c;
    const TempFile file(bytes);
    csv::InputFile in;
    std::string why;
    if (!in.Open(file.name(), why)) {
        // The ASSERT macros return without a value and so cannot be used in a function that
        // returns one; the failure is recorded and an empty result handed back.
        ADD_FAILURE() << why;
        return c;
    }
    c.ok = csv::Convert(in, settings, c.outcome, c.failure);
    if (c.ok) {
        // Walks the values as WriteValues in the program does, with the same direction and the
        // same fallback to a point, so the texts compared are those that would be written. The
        // callback does not stop the walk, so its result tells nothing.
        static_cast<void>(c.outcome.values.Each(c.outcome.reversed, [&](std::string_view digits) {
            std::string v;
            csv::ValueText(digits, c.outcome.mark.value_or(Mark::point), v);
            c.values.push_back(v);
            return true;
        }));
    }
    return c;
}

using Values = std::vector<std::string>;

csv::Settings SettingsOf(const std::vector<std::string>& options)
{
    csv::Request r;
    std::vector<std::string> error;
    // The options go through the real parser, so the cases read as a user would type them. An
    // option that it refuses fails the test here, instead of quietly running with default
    // settings.
    EXPECT_EQ(csv::Parse(options, r, error), csv::Action::run);
    return r.settings;
}

struct ReadCase {
    const char* what;
    std::string bytes;
    Values values;
    std::vector<std::string> options = {};  // as given on the command line
};

std::ostream& operator<<(std::ostream& os, const ReadCase& c)
{
    return os << c.what;
}

class Reads : public testing::TestWithParam<ReadCase> {};

TEST_P(Reads, TheRightValuesOldestFirst)
{
    const Converted c = Convert(GetParam().bytes, SettingsOf(GetParam().options));
    // Stops before the values are compared, as after a refusal the reason and its line are what a
    // reader needs.
    ASSERT_TRUE(c.ok) << c.failure.line << ": " << c.failure.what;
    EXPECT_EQ(c.values, GetParam().values);
}

// Values are listed oldest first, whichever way the file runs. In 03/01, 02/01, 13/12/2023 the 13
// can be no month, so the day comes first and the rows run backwards from 3 January. The Unix
// times differ by 86400 seconds, one day. Rows of one day keep their order, unless the whole file
// is reversed, which turns them round with it. A column given as 2 can be a number or a name: "2"
// in quotes is the name, #2 the number.
INSTANTIATE_TEST_SUITE_P(Files, Reads, testing::Values(
    ReadCase{"R's row numbers and a column guessed", "\"\",\"Date\",\"Close\"\n\"1\",2024-01-02,401\n\"2\",2024-01-03,401.5\n",
             {"401", "401.5"}},
    ReadCase{"no mark where every value reads the same", "Close\n401\n1 402\n", {"401", "1402"}},
    ReadCase{"a headerless column of decimal commas, one a line", "1,9\n2\n2,5\n3\n4\n", {"1.9", "2", "2.5", "3", "4"}},
    ReadCase{"a header of one name over decimal commas", "Close\n386,6\n386,9\n387,2\n", {"386.6", "386.9", "387.2"}},
    ReadCase{"a bar, where the comma is the mark", "2024-01-01|1,9\n2024-01-02|2,1\n", {"1.9", "2.1"}},
    ReadCase{"a value column named 0", "Date;0\n2024-01-02;401\n2024-01-03;402\n", {"401", "402"}},
    ReadCase{"newest first by month names", "Date,Close\n\"Jan 08, 2024\",3\n\"Jan 05, 2024\",2\n\"Jan 04, 2024\",1\n",
             {"1", "2", "3"}},
    ReadCase{"newest first by date-times with offsets",
             "Date,Close\n2024-01-03T09:30:00+01:00,3\n2024-01-03T09:00:00+01:00,2\n2024-01-02T16:00:00+01:00,1\n",
             {"1", "2", "3"}},
    ReadCase{"day and month told apart by a later row", "Date,Close\n03/01/2024,3\n02/01/2024,2\n13/12/2023,1\n",
             {"1", "2", "3"}},
    ReadCase{"a unit on every value", "Date;Close\n2024.01.02.;401,25 Ft\n2024.01.03.;402 Ft\n", {"401.25", "402"}},
    ReadCase{"space-separated columns", "Date Close\n2024-01-02 401.25\n2024-01-03   402\n", {"401.25", "402"}},
    ReadCase{"a day on two rows, in the file's order", "Date,Close\n2024-01-02,1\n2024-01-02,2\n", {"1", "2"}},
    ReadCase{"a day on two rows newest first, reversed with the file",
             "Date,Close\n2024-01-03,3\n2024-01-02,2\n2024-01-02,1\n", {"1", "2", "3"}},
    ReadCase{"hourly rows by their date and the time beside it",
             "Date,Time,Close\n2024.01.02,02:00,2\n2024.01.02,01:00,1\n2024.01.01,23:00,0\n", {"0", "1", "2"}},
    ReadCase{"months alone", "Month,Close\n2024-03,3\n2024-02,2\n2024-01,1\n", {"1", "2", "3"}},
    ReadCase{"Unix times under a name for days", "Tag,Close\n1704153600,2\n1704067200,1\n", {"1", "2"}},
    ReadCase{"times with a zone's abbreviation",
             "Date,Close\n2024-01-03 09:30:00 CET,2\n2024-01-03 09:00:00 CET,1\n", {"1", "2"}},
    ReadCase{"eight digits are values under another name", "Volume,Close\n20240108,1\n20240109,2\n", {"1", "2"},
             {"--column=2"}},
    ReadCase{"blanks part dates from values with decimal commas", "2024-01-02 1,5\n2024-01-03 1,7\n", {"1.5", "1.7"}},
    ReadCase{"a header that reads as a number with a unit",
             "D\xC3\xA1tum;100 JPY\n2024.01.02.;240,5\n2024.01.03.;241,5\n", {"240.5", "241.5"}},
    ReadCase{"a name quoted, where it is a number too", "Date,1,2\n2024-01-02,5,6\n2024-01-03,7,8\n", {"6", "8"},
             {"--column=\"2\""}},
    ReadCase{"a number marked as one, where it is a name too", "Date,1,2\n2024-01-02,5,6\n2024-01-03,7,8\n",
             {"5", "7"}, {"--column=#2"}},
    ReadCase{"by a second column of dates", "Booked,Value date,Close\n2024-01-05,2024-01-02,1\n2024-01-04,2024-01-03,2\n",
             {"1", "2"}, {"--date-column=2"}},
    ReadCase{"in the file's order where told", "Date,Close\n2024-01-05,1\n2024-01-04,2\n2024-01-06,3\n",
             {"1", "2", "3"}, {"--date-column=none"}},
    ReadCase{"a minus before the currency sign", "Date,Close\n2024-01-02,-$3.25\n2024-01-03,$4.5\n", {"-3.25", "4.5"}},
    ReadCase{"R's write.table, its row names unnamed", "\"date\" \"value\"\n\"1\" 2024-01-02 1.5\n\"2\" 2024-01-03 2.5\n",
             {"1.5", "2.5"}},
    ReadCase{"a preamble of the header's width", "Date,Close\n2024-01-02,401.25\n2024-01-03,402\n", {"401.25", "402"}}));

// 1,500 rows whose dates stand only in the last, past the sample.
std::string LateDates()
{
    std::string text = "Date,Close\n";
    for (int i = 0; i < 1500; ++i) {
        text += "," + std::to_string(i) + "\n";
    }
    return text + "2024-01-02,1\n";
}

// 1,500 rows with an empty note, then a decimal comma not in quotes.
std::string LateSpill()
{
    std::string text = "Date,Close,Note\n";
    for (int i = 0; i < 1500; ++i) {
        // The closing comma makes an empty third field. In the last row 386,6 splits into a value
        // and a 6 that falls under Note, so the number of fields is right and the filled column is
        // the one sign of trouble.
        text += "2020-01-01," + std::to_string(i) + ".5,\n";
    }
    return text + "2024-01-02,386,6\n";
}

struct RefusalCase {
    const char* what;
    std::string bytes;
    std::vector<std::string> options;  // as given on the command line
    std::size_t line;
    std::string said;
};

std::ostream& operator<<(std::ostream& os, const RefusalCase& c)
{
    return os << c.what;
}

class Refuses : public testing::TestWithParam<RefusalCase> {};

TEST_P(Refuses, NamingTheLineAndWhatHelps)
{
    const RefusalCase& c = GetParam();
    const Converted got = Convert(c.bytes, SettingsOf(c.options));
    // The number of values read is shown if the conversion passes after all, as a first hint of
    // what was taken for data.
    ASSERT_FALSE(got.ok) << "values: " << got.values.size();
    EXPECT_EQ(got.failure.line, c.line) << got.failure.what;
    // Looks for the expected words anywhere in the message, so the rest can be reworded without
    // touching the table; the advice to the user is what must survive.
    EXPECT_NE(got.failure.what.find(c.said), std::string::npos) << got.failure.what;
}

// Day first, 01/02/2024 and 02/01/2024 are 1 February and 2 January, newest first; month first,
// they are 2 January and 1 February, oldest first. Both are orderly, so the user is asked. The
// long number lies halfway between the largest float and 2 to the 128th, and rounding to even
// takes it past the range. Unquoted 401,25 under two names makes a third field, which is reported
// as a decimal comma instead of being read as 401.
INSTANTIATE_TEST_SUITE_P(Files, Refuses, testing::Values(
    RefusalCase{"a name without a header", "2024-01-02,401\n2024-01-03,402\n", {"--column=Close"}, 0,
                "give the column by its number"},
    RefusalCase{"a name with --no-header", "Close\n401\n", {"--column=Close", "--no-header"}, 0,
                "with --no-header there are no names"},
    RefusalCase{"a column past the last", "Date,Close\n2024-01-02,401\n", {"-c10"}, 0,
                "there is no column 10: the file has 2 columns"},
    RefusalCase{"a preamble", "Bank statement\nDate,Close\n2024-01-02,401\n2024-01-03,402\n", {}, 1,
                "give --skip=1"},
    RefusalCase{"a decimal comma in every row, which no row names make",
                "Date,Close\n2024-01-02,401,25\n2024-01-03,402,5\n", {}, 2, "as a decimal comma, not in quotes"},
    RefusalCase{"an unquoted decimal comma", "Date,Close\n2024-01-02,401,25\n2024-01-03,402,5\n", {}, 2,
                "as a decimal comma, not in quotes"},
    RefusalCase{"no values", "Date,Note\n2024-01-02,up\n", {}, 0, "no column holds values"},
    RefusalCase{"a comma that may be the mark", "386,6\n386,9\n", {}, 1,
                "give --delimiter=none if it is one value, or --delimiter=, if they are fields"},
    RefusalCase{"a blank that may group thousands", "101 102\n103 104\n", {}, 1, "--delimiter=space"},
    RefusalCase{"a total line", "D\xC3\xA1tum;\xC3\x89rt\xC3\xA9k\n2024.01.02.;1 958,50\n\xC3\x96sszesen;1 958,50\n", {},
                3, "(a total line?): --skip-bad-rows"},
    RefusalCase{"a day that is none", "Date,Close\n2024-01-08,1\n2024-02-30,2\n", {}, 3, "is no date"},
    RefusalCase{"a missing value", "DATE,DEXHUUS\n2024-01-02,350.1\n2024-01-03,.\n", {}, 3, "--skip-missing"},
    RefusalCase{"values either way", "Date,Close\n2024-01-02,\"1,085\"\n", {}, 2, "give --decimal=. or --decimal=,"},
    RefusalCase{"conventions mixed", "Date;Close\n2024-01-02;1.0841\n2024-01-03;1,0850\n", {}, 3,
                "which line 2's \"1.0841\" has"},
    RefusalCase{"units mixed", "Date;Close\n2024-01-02;1 EUR\n2024-01-03;2 USD\n", {}, 3, "is in \"USD\""},
    RefusalCase{"two columns of values", "Date,Open,Close\n2024-01-02,1,2\n", {}, 0,
                "more than one column holds values (column 2 (\"Open\") and column 3 (\"Close\"))"},
    RefusalCase{"dates out of order", "Date,Close\n2024-01-02,1\n2024-01-04,2\n2024-01-03,3\n", {}, 4,
                "\"2024-01-03\" follows \"2024-01-04\" on line 3"},
    RefusalCase{"dates out of order beside another column of them",
                "Booked,Value date,Close\n2024-01-05,2024-01-02,1\n2024-01-04,2024-01-03,2\n2024-01-06,2024-01-04,3\n",
                {}, 4, "--date-column=2"},
    RefusalCase{"a first row with a text cell, which is no header", "Date,Close\n2024-01-05,403.2*\n2024-01-06,404\n",
                {}, 2, "\"403.2*\" in column 2 (\"Close\") is no value: --skip-bad-rows"},
    RefusalCase{"a row one cell short", "Date,Open,Close,Volume\n2024-01-02,1,2,3\n2024-01-03,1.7,200\n", {"-cClose"},
                3, "no cell for column 4 (\"Volume\")"},
    RefusalCase{"a cell of another kind outside the two columns",
                "Date,Close,Volume\n2024-01-02,1,100\n2024-01-03,2,pending\n", {"-cClose"}, 3,
                "\"pending\" in column 3 (\"Volume\") is no value, where the column holds values"},
    RefusalCase{"a name of two columns", "Date,Close,Close\n2024-01-02,1,2\n", {"--column=close"}, 1,
                "2 columns are named \"close\""},
    RefusalCase{"a number that is a name too", "Date,1,2\n2024-01-02,5,6\n", {"--column=2"}, 1,
                "give --column=#2 for the first, or --column='\"2\"' for the name"},
    RefusalCase{"a value past the float range", "Date,Close\n2024-01-02,1\n2024-01-03,1e39\n", {}, 3,
                "past what a 32-bit float holds"},
    RefusalCase{"the float range's edge rounds up", "Close\n1\n340282356779733661637539395458142568448\n", {}, 3,
                "past what a 32-bit float holds"},
    RefusalCase{"a unit in some rows only", "Date,Close\n2024-01-02,0.6\n2024-01-03,50%\n", {}, 3,
                "\"50%\" in column 2 (\"Close\") is in \"%\", where most of its values have no unit"},
    RefusalCase{"an unknown unit, which no value is written past",
                "Date;Close;Vol\n2024-01-02;1 234,5 Zl;100\n2024-01-03;1 235,5 Zl;200\n", {}, 0,
                "more than one column holds values"},
    RefusalCase{"a column of dates that fills after the sample", LateDates(), {}, 1502,
                "--date-column=none"},
    RefusalCase{"a decimal comma that spills into an empty column after the sample", LateSpill(), {}, 1502,
                "column 3 (\"Note\"), empty in the lines before, holds \"6\" here"},
    RefusalCase{"day and month either way", "Date,Rate\n01/02/2024,1\n02/01/2024,2\n", {}, 0,
                "--oldest-first or --newest-first"},
    RefusalCase{"dates it cannot read", "Date,Close\nQ1 2024,1\nQ2 2024,2\n", {}, 2,
                "looks like dates, but \"Q1 2024\" is none this program reads"},
    RefusalCase{"a name in another code page", "D\xE1tum;Z\xE1r\xF3\n2024.01.02.;401,25\n", {"--column=Z\xC3\xA1r\xC3\xB3"},
                1, "--encoding=windows-1252"},
    RefusalCase{"a name with a letter of Central Europe's code page", "D\xE1tum;Z\xE1r\xF3 \xF5\n2024.01.02.;401,25\n",
                {"--column=Z\xC3\xA1r\xC3\xB3"}, 1, "--encoding=windows-1250"},
    RefusalCase{"a thousands separator in another code page", "Date;Close\n2024.01.02.;1\xA0" "958,50\n", {}, 2,
                "this line holds bytes that are not UTF-8 (0xA0): give the file's encoding, as --encoding=windows-1252"},
    RefusalCase{"the header alone", "Date,Close\n", {}, 1, "the file holds its header line alone"}));

TEST(ConvertLeavesOut, MissingDaysAndBadRowsOnlyWhenAskedAndCountsThem)
{
    const std::string bytes = "Date,Close\n2024-01-02,1\n2024-01-03,N/A\n2024-01-04,2\nTotal,3\n";
    Converted c = Convert(bytes, SettingsOf({"--skip-missing", "--skip-bad-rows"}));
    ASSERT_TRUE(c.ok) << c.failure.what;
    EXPECT_EQ(c.values, (Values{"1", "2"}));
    EXPECT_EQ(c.outcome.missing, 1U);
    EXPECT_EQ(c.outcome.firstMissing, 3U);
    EXPECT_EQ(c.outcome.bad, 1U);
    EXPECT_EQ(c.outcome.firstBad, 5U);
    // With the missing day allowed, the total line is still an error: one option must not excuse
    // what the other is for.
    c = Convert(bytes, SettingsOf({"--skip-missing"}));
    EXPECT_FALSE(c.ok);
    EXPECT_EQ(c.failure.line, 5U);
}

TEST(ConvertOrders, ByTheDatesOrAsTheOptionsSay)
{
    const std::string newest = "Date;Rate\n03.01.2024;3\n02.01.2024;2\n01.01.2024;1\n";
    Converted c = Convert(newest);
    ASSERT_TRUE(c.ok) << c.failure.what;
    EXPECT_EQ(c.values, (Values{"1", "2", "3"}));
    // The option does not overrule dates that say otherwise; it is refused, while the one that
    // agrees with them passes.
    EXPECT_FALSE(Convert(newest, SettingsOf({"--oldest-first"})).ok);
    EXPECT_TRUE(Convert(newest, SettingsOf({"--newest-first"})).ok);
    // The table above refuses this same file without an option. Oldest first fits the month-first
    // reading alone, 2 January and then 1 February, so the option settles how the dates are read
    // as well as their order.
    c = Convert("Date,Rate\n01/02/2024,1\n02/01/2024,2\n", SettingsOf({"--oldest-first"}));
    ASSERT_TRUE(c.ok) << c.failure.what;
    EXPECT_EQ(c.values, (Values{"1", "2"}));
    // Without dates, the file's order unless told.
    c = Convert("Close\n3\n2\n1\n", SettingsOf({"--newest-first"}));
    ASSERT_TRUE(c.ok) << c.failure.what;
    EXPECT_EQ(c.values, (Values{"1", "2", "3"}));
}

TEST(ConvertReads, ALongFileInPiecesAsItReadsAShortOne)
{
    // More than one read's worth, with a record across every boundary.
    std::string bytes = "Date,Note,Close\n";
    Values want;
    // Rows of up to 37 bytes make over two million in all. The line break inside the quoted note
    // puts each record on two lines, so a boundary may also fall within quotes.
    for (int i = 0; i < 60000; ++i) {
        // Days stop at 28, which exists in every month, and 28 times 12 is the 336 rows of one
        // year. The dates therefore rise by row without repeating, from 1900 to 2078, and the
        // order check has nothing to object to.
        const int day = 1 + i % 28;
        const int month = 1 + (i / 28) % 12;
        const int year = 1900 + i / 336;
        char date[16];
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", year, month, day);
        bytes += std::string(date) + ",\"note " + std::to_string(i) + "\nmore\"," + std::to_string(i) + ".5\n";
        want.push_back(std::to_string(i) + ".5");
    }
    const Converted c = Convert(bytes);
    ASSERT_TRUE(c.ok) << c.failure.line << ": " << c.failure.what;
    EXPECT_EQ(c.values, want);
}

// --- The command line ---------------------------------------------------

TEST(CommandLine, TakesOptionsAsGetoptLongDoes)
{
    csv::Request r;
    std::vector<std::string> error;
    // --col is enough as a beginning that fits one option. -qd; joins the flag q with d and its
    // argument, -o- gives o the argument -, and after -- even -file is an operand.
    EXPECT_EQ(csv::Parse({"--col", "Close", "-qd;", "--skip=2", "-o-", "--", "-file"}, r, error), csv::Action::run);
    EXPECT_EQ(r.settings.column, "Close");
    EXPECT_TRUE(r.quiet);
    EXPECT_EQ(r.settings.delimiter, ';');
    EXPECT_EQ(r.settings.skip, 2U);
    EXPECT_EQ(r.output, "-");
    EXPECT_EQ(r.input, "-file");
}

TEST(CommandLine, ActsOnHelpAndVersionWhereTheyStand)
{
    csv::Request r;
    std::vector<std::string> error;
    // Arguments are taken from left to right and the first that decides wins: help is given before
    // --bogus is looked at, while --bogus in front fails before help is reached.
    EXPECT_EQ(csv::Parse({"--help", "--bogus"}, r, error), csv::Action::help);
    EXPECT_EQ(csv::Parse({"--version", "--help"}, r, error), csv::Action::version);
    EXPECT_EQ(csv::Parse({"--bogus", "--help"}, r, error), csv::Action::fail);
}

TEST(CommandLine, SaysWhatIsWrongAsGetoptLongDoes)
{
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"--n"}, "option '--n' is ambiguous; possibilities: '--no-header' '--newest-first'"},
        {{"--bogus"}, "unrecognized option '--bogus'"},
        {{"-x"}, "invalid option -- 'x'"},
        {{"-c"}, "option requires an argument -- 'c'"},
        {{"--column"}, "option '--column' requires an argument"},
        {{"--quiet=yes"}, "option '--quiet' doesn't allow an argument"},
        {{"--decimal=;"}, "invalid decimal mark ';': it is '.' or ','"},
        {{"--encoding=ebcdic"}, "invalid encoding 'ebcdic'"},
        {{"a.csv", "b.csv"}, "extra operand 'b.csv'"},
    };
    for (const auto& [args, said] : cases) {
        csv::Request r;
        std::vector<std::string> error;
        EXPECT_EQ(csv::Parse(args, r, error), csv::Action::fail) << said;
        // Both elements are indexed below, so the size has to be certain first. The program relies
        // on the same pair, printing the front and then the back.
        ASSERT_EQ(error.size(), 2U) << said;
        // The start of the message is compared, so a case may leave out what follows, such as a
        // list of valid values.
        EXPECT_EQ(error[0].substr(0, said.size()), said);
        EXPECT_EQ(error[1], "Try 'erosodes-csv --help' for more information.");
    }
}

// --- Memory -------------------------------------------------------------

#ifndef _WIN32
struct GroupCase {
    // The two kernel files are passed as text, so layouts of other systems can be tested on any
    // machine, without control groups or special rights.
    const char* what;
    const char* cgroups;  // /proc/self/cgroup
    const char* mounts;   // /proc/self/mountinfo
    std::vector<std::string> files;
};

std::ostream& operator<<(std::ostream& os, const GroupCase& c)
{
    return os << c.what;
}

class GroupLimits : public testing::TestWithParam<GroupCase> {};

TEST_P(GroupLimits, AreReadInTheProcesssGroupAndEachAboveIt)
{
    // The order of the files is compared too: the process's own group first, then each parent up
    // to the mount point.
    EXPECT_EQ(csv::GroupLimitFiles(GetParam().cgroups, GetParam().mounts), GetParam().files);
}

// In mountinfo the fourth field is the group that is mounted and the fifth is where. A group equal
// to the mounted one is therefore found at the mount point itself, a deeper one below it, and one
// outside it, as /elsewhere/run under /mine, gives no file. The limit is in memory.max for cgroup2
// and in memory.limit_in_bytes for v1. A space in a path is written there as the octal escape \040
// and has to be turned back.
INSTANTIATE_TEST_SUITE_P(Systems, GroupLimits, testing::Values(
    GroupCase{"a service under the unified hierarchy", "0::/system.slice/prices.service\n",
        "29 23 0:26 / /sys/fs/cgroup rw,nosuid,nodev,noexec,relatime shared:4 - cgroup2 cgroup2 rw,nsdelegate\n",
        {"/sys/fs/cgroup/system.slice/prices.service/memory.max", "/sys/fs/cgroup/system.slice/memory.max",
         "/sys/fs/cgroup/memory.max"}},
    GroupCase{"a container with its own namespace", "0::/\n",
        "1203 1202 0:26 / /sys/fs/cgroup ro,nosuid,nodev,noexec,relatime - cgroup2 cgroup rw,nsdelegate\n",
        {"/sys/fs/cgroup/memory.max"}},
    GroupCase{"v1's memory controller, mounted from the container's group down",
        "12:cpu,cpuacct:/docker/ab12\n4:memory:/docker/ab12\n1:name=systemd:/docker/ab12\n",
        "701 690 0:45 /docker/ab12 /sys/fs/cgroup/cpu,cpuacct ro,nosuid - cgroup cgroup rw,cpu,cpuacct\n"
        "702 690 0:46 /docker/ab12 /sys/fs/cgroup/memory ro,nosuid - cgroup cgroup rw,memory\n",
        {"/sys/fs/cgroup/memory/memory.limit_in_bytes"}},
    GroupCase{"both hierarchies, the memory controller in v1's",
        "9:name=systemd:/\n4:memory:/sessions/run7\n0::/\n",
        "36 27 0:32 / /sys/fs/cgroup rw,relatime - tmpfs tmpfs rw,mode=755\n"
        "40 36 0:36 / /sys/fs/cgroup/memory rw,relatime - cgroup cgroup rw,memory\n"
        "45 36 0:41 / /sys/fs/cgroup/systemd rw,relatime - cgroup cgroup rw,name=systemd\n"
        "46 36 0:42 / /sys/fs/cgroup/unified rw,relatime - cgroup2 cgroup2 rw\n",
        {"/sys/fs/cgroup/memory/sessions/run7/memory.limit_in_bytes",
         "/sys/fs/cgroup/memory/sessions/memory.limit_in_bytes", "/sys/fs/cgroup/memory/memory.limit_in_bytes",
         "/sys/fs/cgroup/unified/memory.max"}},
    GroupCase{"a mount point with a space", "0::/a b\n",
        "29 23 0:26 / /run/my\\040groups rw - cgroup2 cgroup2 rw\n",
        {"/run/my groups/a b/memory.max", "/run/my groups/memory.max"}},
    GroupCase{"a group outside what is mounted", "0::/elsewhere/run\n",
        "29 23 0:26 /mine /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n", {}},
    GroupCase{"no control groups", "", "22 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n", {}}));

TEST(GroupLimit, IsTheNumberOrNoneForMax)
{
    EXPECT_EQ(csv::GroupLimit("536870912\n"), std::optional<std::uint64_t>(536870912));
    // A huge limit is still a number, not none: this one is 2 to the 63rd less 4096, which a
    // signed 64-bit integer can just about hold.
    EXPECT_EQ(csv::GroupLimit("9223372036854771712\n"), std::optional<std::uint64_t>(9223372036854771712U));
    EXPECT_EQ(csv::GroupLimit("max\n"), std::nullopt);
    EXPECT_EQ(csv::GroupLimit(""), std::nullopt);
    // Twenty nines exceed 18446744073709551615, the largest unsigned 64-bit number. That has to
    // give no limit, as a value wrapped round could come out as a small one.
    EXPECT_EQ(csv::GroupLimit("99999999999999999999\n"), std::nullopt);
}
#endif

}  // namespace
