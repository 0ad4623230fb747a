// Which of a workbook's number formats show dates: Excel stores a date as a
// number of days, and only the cell's format tells it from any number.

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
    for (const char d : inside) {
        if (Lower(d) != c) {
            return false;
        }
    }
    return true;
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
    bool afterSeconds = false;  // s seen, then its point: zeros are its fraction
    char last = 0;              // the last date letter
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = Lower(code[i]);
        const bool fraction = afterSeconds;
        afterSeconds = false;
        if (c == '"') {
            const std::size_t close = code.find('"', i + 1);
            i = close == std::string_view::npos ? code.size() : close;
        } else if (c == '\\' || c == '_' || c == '*') {
            ++i;  // an escaped character, a space as wide as one, a fill
        } else if (c == '[') {
            const std::size_t close = code.find(']', i + 1);
            const std::size_t end = close == std::string_view::npos ? code.size() : close;
            if (ElapsedTime(code.substr(i + 1, end - i - 1))) {
                date = true;
            }
            i = end;
        } else if (StartsWithFolded(code.substr(i), "am/pm")) {
            i += 4;
        } else if (StartsWithFolded(code.substr(i), "a/p")) {
            i += 2;
        } else if (c == 'd' || c == 'm' || c == 'y' || c == 'h' || c == 's') {
            date = true;
            last = c;
        } else if (c == '.' && last == 's' && i > 0 && Lower(code[i - 1]) == 's') {
            afterSeconds = true;
        } else if (c == '0' && fraction) {
            afterSeconds = true;
        } else if (c == '0' || c == '#' || c == '?') {
            number = true;
        }
    }
    return date && !number;
}

}  // namespace csv
