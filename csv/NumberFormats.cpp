// Which of a workbook's number formats show dates: Excel stores a date as a
// number of days, and only the cell's format tells it from any number.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "SheetParts.h"

namespace csv {

namespace {

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool StartsWithFolded(std::string_view s, std::string_view prefix)
{
    if (s.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (Lower(s[i]) != prefix[i]) {
            return false;
        }
    }
    return true;
}

// [h], [mm], [ss]: a time past its day, as durations are shown; anything
// else in brackets is a colour, a condition or a locale.
bool ElapsedTime(std::string_view inside)
{
    if (inside.empty()) {
        return false;
    }
    const char c = Lower(inside[0]);
    if (c != 'h' && c != 'm' && c != 's') {
        return false;
    }
    return std::all_of(inside.begin(), inside.end(), [c](char d) { return Lower(d) == c; });
}

// Where a part of a code that is not a date's letter or digit ends: quoted
// text, an escaped character, a space as wide as one, a fill, brackets (an
// elapsed time among them sets elapsed), AM/PM; i itself where none starts.
std::size_t Passed(std::string_view code, std::size_t i, bool& elapsed)
{
    const char c = code[i];
    if (c == '"') {
        const std::size_t close = code.find('"', i + 1);
        return close == std::string_view::npos ? code.size() : close + 1;
    }
    if (c == '\\' || c == '_' || c == '*') {
        return std::min(i + 2, code.size());
    }
    if (c == '[') {
        const std::size_t close = code.find(']', i + 1);
        const std::size_t end = close == std::string_view::npos ? code.size() : close;
        elapsed = elapsed || ElapsedTime(code.substr(i + 1, end - i - 1));
        return std::min(end + 1, code.size());
    }
    if (StartsWithFolded(code.substr(i), "am/pm")) {
        return i + 5;
    }
    if (StartsWithFolded(code.substr(i), "a/p")) {
        return i + 3;
    }
    return i;
}

}  // namespace

// The ids Excel's own formats have for dates and times, the East Asian
// locales' among them; the rest are numbers, percentages, fractions, text.
bool IsDateFormat(std::uint32_t id)
{
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

// A code shows a date where, outside quoted text, escaped characters and
// brackets, it has a day, month, year, hour or second, and no digit of a
// plain number (0 # ?), but for the fraction of a second (ss.000).
bool IsDateCode(std::string_view code)
{
    bool date = false;
    bool number = false;
    bool fraction = false;  // after ss. : zeros are the second's fraction
    for (std::size_t i = 0; i < code.size();) {
        const std::size_t next = Passed(code, i, date);
        if (next != i) {
            fraction = false;
            i = next;
            continue;
        }
        const char c = Lower(code[i]);
        const bool seconds = c == '.' && i > 0 && Lower(code[i - 1]) == 's';
        date = date || c == 'd' || c == 'm' || c == 'y' || c == 'h' || c == 's';
        number = number || ((c == '0' && !fraction) || c == '#' || c == '?');
        fraction = seconds || (fraction && c == '0');
        ++i;
    }
    return date && !number;
}

}  // namespace csv
