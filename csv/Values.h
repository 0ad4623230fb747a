#pragma once

// A cell read as a value in one decimal convention, or as a date.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace csv {

// The decimal mark, which sets the thousands separator too: a comma with a
// full stop, a full stop with a comma. Spaces, no-break spaces and narrow
// no-break spaces separate thousands in both.
enum class Mark { point, comma };

// The value as Adat.txt takes it, a full stop and no thousands separators
// (" -1.234,50 " with a comma: "-1234.50"), or nothing where the cell is no
// number in that convention. A number is a sign, digits (in groups of three
// after the first one to three, the first not 0, where separated), the mark
// with digits, and an exponent; blanks around it are dropped.
std::optional<std::string> ReadValue(std::string_view cell, Mark mark);

// A count as an option gives it, a few plain digits (at most nine), or
// nothing.
std::optional<std::size_t> ReadCount(std::string_view digits);

// How a cell reads in both conventions.
enum class Reads {
    neither,    // no number in either
    point,      // a number with a decimal point only
    comma,      // with a decimal comma only
    same,       // the same number in both, as 401 or 1 234
    different,  // a number in both, not the same: 1.085 or 1,085
};
Reads HowItReads(std::string_view cell);

// The order of a date's day, month and year: ISO's and Hungarian's
// (2024-01-02, 2024.01.02.), most of Europe's (02.01.2024) and the US's
// (01/02/2024).
enum class DateOrder { ymd, dmy, mdy };

// The date as a number that grows with it, or nothing where the cell is no
// date in that order: a year of four digits, the day and the month, all
// three separated by the same one of - . /, a full stop after the last
// where the separator is one (and blanks after each, as Hungarian Excel
// writes "2024. 01. 02."). A time after a blank or a T ("09:30",
// "09:30:00.5Z") counts in the order.
std::optional<std::int64_t> ReadDate(std::string_view cell, DateOrder order);

}  // namespace csv
