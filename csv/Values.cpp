// Values in either decimal convention, and dates in three orders.

#include "Values.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "Table.h"

namespace csv {

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A cursor over a cell's text.
class Cursor {
public:
    explicit Cursor(std::string_view s) : text(s) {}

    [[nodiscard]] bool AtEnd() const { return pos == text.size(); }
    [[nodiscard]] char Peek() const { return AtEnd() ? '\0' : text[pos]; }
    bool Take(std::string_view s)
    {
        if (text.substr(pos, s.size()) != s) {
            return false;
        }
        pos += s.size();
        return true;
    }
    std::string_view Digits()
    {
        const std::size_t from = pos;
        while (!AtEnd() && IsDigit(text[pos])) {
            ++pos;
        }
        return text.substr(from, pos - from);
    }
    // Whether sep and exactly three digits follow; takes them if so.
    bool Group(std::string_view sep, std::string& digits)
    {
        const std::string_view rest = text.substr(pos);
        if (rest.substr(0, sep.size()) != sep || rest.size() < sep.size() + 3) {
            return false;
        }
        const std::string_view three = rest.substr(sep.size(), 3);
        if (!IsDigit(three[0]) || !IsDigit(three[1]) || !IsDigit(three[2]) ||
            (rest.size() > sep.size() + 3 && IsDigit(rest[sep.size() + 3]))) {
            return false;
        }
        digits += three;
        pos += sep.size() + 3;
        return true;
    }
    void SkipBlanks()
    {
        while (Take(" ")) {
        }
    }

private:
    std::string_view text;
    std::size_t pos = 0;
};

// The integer part: digits, or one to three then groups of three after one
// and the same separator.
std::string IntegerPart(Cursor& c, Mark mark, bool& ok)
{
    std::string digits(c.Digits());
    const std::array<std::string_view, 4> separators{mark == Mark::point ? "," : ".", " ", "\xC2\xA0",
                                                     "\xE2\x80\xAF"};
    for (const std::string_view sep : separators) {
        if (!c.Group(sep, digits)) {
            continue;
        }
        const std::size_t lead = digits.size() - 3;
        ok = lead >= 1 && lead <= 3 && digits[0] != '0';
        while (c.Group(sep, digits)) {
        }
        break;
    }
    return digits;
}

bool IsLeap(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysIn(int month, bool leap)
{
    static constexpr std::array<int, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && leap ? 29 : days.at(static_cast<std::size_t>(month - 1));
}

int Number(std::string_view digits)
{
    int n = 0;
    for (const char d : digits) {
        n = n * 10 + (d - '0');
    }
    return n;
}

// A time of day after a date, in seconds (its fraction dropped), or -1.
int TimeOfDay(Cursor& c)
{
    const std::string_view h = c.Digits();
    if (h.empty() || h.size() > 2 || !c.Take(":")) {
        return -1;
    }
    const std::string_view m = c.Digits();
    if (m.size() != 2) {
        return -1;
    }
    std::string_view s = "0";
    if (c.Take(":")) {
        s = c.Digits();
        if (s.size() != 2) {
            return -1;
        }
        if (c.Take(".") && c.Digits().empty()) {
            return -1;
        }
    }
    c.Take("Z");
    if (!c.AtEnd() || Number(h) > 23 || Number(m) > 59 || Number(s) > 60) {
        return -1;
    }
    return (Number(h) * 60 + Number(m)) * 60 + Number(s);
}

// Three numbers, separated by the same one of - . /, with a full stop
// after the last where the separator is one, and blanks after full stops.
bool DateParts(Cursor& c, std::array<std::string_view, 3>& parts)
{
    char separator = '\0';
    for (std::size_t i = 0; i < parts.size(); ++i) {
        parts.at(i) = c.Digits();
        if (parts.at(i).empty()) {
            return false;
        }
        if (i == 0) {
            separator = c.Peek();
        }
        const bool taken = (i < 2 || separator == '.') && c.Take(std::string_view(&separator, 1));
        if (i < 2 && (!taken || (separator != '-' && separator != '.' && separator != '/'))) {
            return false;
        }
        if (taken && separator == '.') {
            c.SkipBlanks();
        }
    }
    return true;
}

}  // namespace

std::optional<std::string> ReadValue(std::string_view cell, Mark mark)
{
    Cursor c(Trim(cell));
    std::string value;
    if (c.Take("-")) {
        value = "-";
    } else {
        c.Take("+");
    }
    bool ok = true;
    const std::string whole = IntegerPart(c, mark, ok);
    std::string_view fraction;
    const bool marked = c.Take(mark == Mark::point ? "." : ",");
    if (marked) {
        fraction = c.Digits();
    }
    if (!ok || (whole.empty() && fraction.empty())) {
        return std::nullopt;
    }
    value += whole.empty() ? "0" : whole;
    if (!fraction.empty()) {
        value += '.';
        value += fraction;
    }
    if (c.Take("e") || c.Take("E")) {
        value += 'e';
        if (c.Take("-")) {
            value += '-';
        } else {
            c.Take("+");
        }
        const std::string_view exponent = c.Digits();
        if (exponent.empty()) {
            return std::nullopt;
        }
        value += exponent;
    }
    if (!c.AtEnd()) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::size_t> ReadCount(std::string_view digits)
{
    if (digits.empty() || digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), IsDigit)) {
        return std::nullopt;
    }
    std::size_t n = 0;
    for (const char d : digits) {
        n = n * 10 + static_cast<std::size_t>(d - '0');
    }
    return n;
}

Reads HowItReads(std::string_view cell)
{
    const auto point = ReadValue(cell, Mark::point);
    const auto comma = ReadValue(cell, Mark::comma);
    if (point && comma) {
        return *point == *comma ? Reads::same : Reads::different;
    }
    if (point) {
        return Reads::point;
    }
    return comma ? Reads::comma : Reads::neither;
}

std::optional<std::int64_t> ReadDate(std::string_view cell, DateOrder order)
{
    Cursor c(Trim(cell));
    std::array<std::string_view, 3> parts;
    if (!DateParts(c, parts)) {
        return std::nullopt;
    }
    const std::size_t y = order == DateOrder::ymd ? 0 : 2;
    const std::size_t m = order == DateOrder::mdy ? 0 : 1;
    const std::size_t d = order == DateOrder::ymd ? 2 : order == DateOrder::dmy ? 0 : 1;
    if (parts.at(y).size() != 4 || parts.at(m).size() > 2 || parts.at(d).size() > 2) {
        return std::nullopt;
    }
    const int year = Number(parts.at(y));
    const int month = Number(parts.at(m));
    const int day = Number(parts.at(d));
    if (month < 1 || month > 12 || day < 1 || day > DaysIn(month, IsLeap(year))) {
        return std::nullopt;
    }
    int seconds = 0;
    if (!c.AtEnd()) {
        if (!c.Take(" ") && !c.Take("T")) {
            return std::nullopt;
        }
        seconds = TimeOfDay(c);
        if (seconds < 0) {
            return std::nullopt;
        }
    }
    const std::int64_t date = (static_cast<std::int64_t>(year) * 100 + month) * 100 + day;
    return date * 86400 + seconds;
}

}  // namespace csv
