#pragma once

// A cell read as a date, with a time of day where one follows, in each of
// the orders of day, month and year that sources write: year first (ISO,
// Hungarian), day first (most of Europe) and month first (the US).

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace csv {

enum class DayOrder : unsigned { yearFirst, dayFirst, monthFirst };
constexpr std::array<DayOrder, 3> dayOrders{DayOrder::yearFirst, DayOrder::dayFirst, DayOrder::monthFirst};

constexpr unsigned Bit(DayOrder o)
{
    return 1U << static_cast<unsigned>(o);
}

struct Date {
    // Laid out as a date, whether or not it is one: 2024-02-30 is.
    bool shaped = false;
    // Eight digits, which a value may be too: 20240108.
    bool compact = false;
    // The orders it is a date in (Bit of each), and the moment it is in
    // each, in seconds, UTC where an offset is given, growing with time.
    unsigned orders = 0;
    std::array<std::int64_t, 3> moments{};
};

inline bool In(const Date& d, DayOrder o)
{
    return (d.orders & Bit(o)) != 0;
}

inline std::int64_t At(const Date& d, DayOrder o)
{
    return d.moments.at(static_cast<unsigned>(o));
}

// Numbers separated by the same one of - / . (full stops perhaps followed
// by blanks and one after the last, as Hungarian writes 2024. 01. 08.), or
// eight digits (20240108), or a month by its English or Hungarian name or
// abbreviation (Jan 08, 2024; 08-Jan-2024; 8 January 2024; 2024. jan. 8.).
// A year of two digits, day or month first only and not after -, is from
// 1969 to 2068, as POSIX reads %y. A time may follow after a blank or a T: 09:30, 9:30:00.5,
// 9:30 AM, with Z, UTC or an offset (+01:00, -0500) after it.
Date ReadDate(std::string_view cell);

// A number alone as a date, in a column named for dates: a year, a Unix
// time, a spreadsheet's day number. Only their order is known, and only
// their order counts.
Date ReadOrdinal(std::string_view cell);

// A time of day alone, as a column beside the dates holds it: 09:30,
// 9:30:00, 9:30 PM; in seconds from midnight (UTC where a zone is given).
std::optional<std::int64_t> ReadTime(std::string_view cell);

// Whether a column's name says it holds dates: a word of it is date, time,
// day, month, year or the like in English, Hungarian, German, French,
// Spanish, Italian or Polish, in any case.
bool NameSaysDates(std::string_view name);

}  // namespace csv
