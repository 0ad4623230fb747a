#pragma once

// A cell read as a value in either decimal convention, or as a day with no
// value, as sources mark one.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace csv {

// The decimal mark, which sets the thousands separator too: a comma with a
// full stop, a full stop with a comma. Blanks, no-break spaces and narrow
// no-break spaces separate thousands in both.
enum class Mark { point, comma };

// How a cell reads as a number: a sign, digits (in groups of three after
// a first of one to three not starting with 0, where separated), the mark
// with digits, an exponent; a currency or unit before or after it.
struct Number {
    bool point = false;     // a number with a decimal point
    bool comma = false;     // a number with a decimal comma
    bool same = false;      // both, and the same number: 401, 1 234
    std::string_view unit;  // "Ft", "EUR", "$", "%" or none, as written
    std::string_view digits;  // the cell without its unit and blanks
    // The unit is none this program knows, but laid out as one: a short
    // word of letters, perhaps with / or a full stop (Ft/kg, Zl).
    bool unknownUnit = false;
    // A minus before a unit before the digits, as -$3.25 and -€ 3,25 are
    // written: the digits are the number's size alone.
    bool negated = false;
    // Stored as a number by a spreadsheet, its digits already Adat.txt's:
    // a number in either convention, which settles neither.
    bool typed = false;
};
// The number the cell reads as; with unknown, a unit this program does
// not know is taken where it is laid out as one.
Number ReadNumber(std::string_view cell, bool unknown = false);

// digits (a Number's) as Adat.txt takes it, a full stop and no separators
// ("-1.234,50" with a comma: "-1234.50"), appended to out; false where it
// is no number in that convention.
bool Normalize(std::string_view digits, Mark mark, std::string& out);

// Whether the cell says the day has no value, as sources write it: empty,
// ".", "-", "--", "N/A", "NA", "n/a", "n.a.", "null", "NaN", "#N/A", in any
// case.
bool IsMissing(std::string_view cell);

// Whether the cell names a total line, as banks and spreadsheets end a
// table: Total, Sum, Summe, Gesamt, \u00D6sszesen and the like, in any case.
bool IsTotal(std::string_view cell);

// The cell with the blanks around it taken off: spaces, tabs and the
// no-break spaces locales write. Most cells have none, which is told at
// once.
std::string_view TrimBlanks(std::string_view cell);
inline std::string_view Trim(std::string_view cell)
{
    if (cell.empty()) {
        return cell;
    }
    const auto first = static_cast<unsigned char>(cell.front());
    const auto last = static_cast<unsigned char>(cell.back());
    return first > ' ' && first < 0x80 && last > ' ' && last < 0x80 ? cell : TrimBlanks(cell);
}

// A count as an option gives it, a few plain digits (at most nine), or
// nothing.
std::optional<std::size_t> ReadCount(std::string_view digits);

}  // namespace csv
