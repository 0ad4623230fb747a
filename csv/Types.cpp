// One judgement of a cell, and one majority rule for a column.

#include "Types.h"

#include <algorithm>

#include "Cursor.h"

namespace csv {

namespace {

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || static_cast<unsigned char>(c) >= 0x80;
}

}  // namespace

bool LooksLikeAValue(std::string_view text)
{
    const std::string_view s = Trim(text);
    // Digits, with separators between them, then at most a short word.
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
        ++i;
    }
    const std::size_t start = i;
    std::size_t digits = 0;
    while (i < s.size() && (IsDigit(s[i]) || s[i] == '.' || s[i] == ',' || s[i] == '\'' || s[i] == ' ' ||
                            s[i] == '_' || static_cast<unsigned char>(s[i]) >= 0x80)) {
        if (static_cast<unsigned char>(s[i]) >= 0x80 && !(s.substr(i, 3) == "\xE2\x80\x99" || s.substr(i, 2) == "\xC2\xA0")) {
            break;
        }
        digits += static_cast<std::size_t>(IsDigit(s[i]));
        ++i;
    }
    if (digits == 0 || !IsDigit(s[start])) {
        return false;
    }
    std::string_view rest = Trim(s.substr(i));
    // A word of a few letters, perhaps with a full stop: a unit.
    constexpr std::size_t longestUnit = 6;
    return rest.size() <= longestUnit &&
           std::all_of(rest.begin(), rest.end(), [](char c) { return IsLetter(c) || c == '.' || c == '$'; });
}

namespace {

// A spreadsheet's stored number: its text Adat.txt's already, the same in
// either convention.
Number Stored(std::string_view cell)
{
    Number n;
    n.point = true;
    n.comma = true;
    n.same = true;
    n.typed = true;
    n.digits = cell;
    return n;
}

}  // namespace

Number NumberOf(std::string_view cell, Typed typed, bool unknownUnits)
{
    if (typed == Typed::number) {
        return Stored(cell);
    }
    return ReadNumber(cell, unknownUnits);
}

Date DateOf(std::string_view cell, Dating dating)
{
    const Date d = ReadDate(cell);
    if (d.compact && dating == Dating::plain) {
        return Date{};
    }
    if (d.orders == 0 && dating == Dating::named) {
        const Date ordinal = ReadOrdinal(cell);
        return ordinal.orders != 0 ? ordinal : d;
    }
    return d;
}

Judgement Judge(std::string_view cell, Typed typed, Dating dating)
{
    Judgement j;
    if (typed == Typed::number) {
        // A day's number in a column named for dates, as a sheet in the
        // General format shows one.
        j.date = dating == Dating::named ? ReadOrdinal(cell) : Date{};
        j.cell = j.date.orders != 0 ? Cell::date : Cell::value;
        j.number = Stored(cell);
        return j;
    }
    if (typed == Typed::date) {
        j.cell = Cell::date;
        j.date = ReadDate(cell);
        return j;
    }
    if (IsMissing(cell)) {
        j.cell = Cell::missing;
        return j;
    }
    j.date = DateOf(cell, dating);
    if (j.date.orders != 0) {
        j.cell = Cell::date;
        return j;
    }
    j.number = ReadNumber(cell);
    if (j.number.point || j.number.comma) {
        j.cell = Cell::value;
        return j;
    }
    j.unread = !j.date.shaped && (j.number.unknownUnit || LooksLikeAValue(cell));
    j.cell = j.unread ? Cell::value : Cell::text;
    return j;
}

void Count(Tally& t, const Judgement& j)
{
    switch (j.cell) {
    case Cell::missing:
        ++t.missing;
        break;
    case Cell::value:
        ++t.values;
        t.units += static_cast<std::size_t>(!j.number.unit.empty() || j.number.unknownUnit);
        break;
    case Cell::date:
        ++t.dates;
        break;
    case Cell::text:
        ++t.text;
        break;
    }
    t.shaped += static_cast<std::size_t>(j.date.shaped);
}

Kind KindOf(const Tally& t)
{
    const std::size_t present = Present(t);
    if (present == 0) {
        return Kind::empty;
    }
    if (t.dates * 2 >= present) {
        return Kind::dates;
    }
    if (t.values * 2 >= present) {
        return Kind::values;
    }
    return Kind::text;
}

}  // namespace csv
