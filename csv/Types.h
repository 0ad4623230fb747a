#pragma once

// What a cell is: the one judgement that every stage makes of a cell's text
// (the delimiter's score, the columns' kinds, the header's vote, the check
// of every row), and the one majority rule that makes a column's kind of
// its cells'.

#include <cstddef>
#include <string_view>

#include "Dates.h"
#include "Records.h"
#include "Values.h"

namespace csv {

enum class Cell { missing, value, date, text };

struct Judgement {
    Cell cell = Cell::text;
    // A number with a unit or a separator this program does not read
    // (1 234,5 Zl): a value to the eye, so its column counts as values,
    // but none to write.
    bool unread = false;
    Number number;
    Date date;
};

// How far a column's cells may be dates: as any column's; eight digits
// too (20240108), as in a first column without a name; or any number of
// digits, as a year, a Unix time or a spreadsheet's day, as in a column
// named for dates.
enum class Dating { plain, compact, named };

// How cell reads: typed where a spreadsheet stored it as a number or a
// date, in a column of that dating.
Judgement Judge(std::string_view cell, Typed typed, Dating dating);

// The cell read as a number, or a date, alone: for the column of values
// and the column of dates.
Number NumberOf(std::string_view cell, Typed typed, bool unknownUnits);
Date DateOf(std::string_view cell, Dating dating);

// Whether text reads as a number with something beside it that is no unit
// this program knows, or with separators it does not read.
bool LooksLikeAValue(std::string_view text);

// The kinds a column's cells may be of.
enum class Kind { empty, values, dates, text };

// A column's cells counted by their judgement.
struct Tally {
    std::size_t missing = 0;
    std::size_t values = 0;
    std::size_t dates = 0;
    std::size_t text = 0;
    std::size_t shaped = 0;   // laid out as a date, whether or not one
    std::size_t units = 0;    // values with a unit beside them
};
void Count(Tally& t, const Judgement& j);
// The cells that are there: all but the missing.
inline std::size_t Present(const Tally& t)
{
    return t.values + t.dates + t.text;
}

// The column's kind: what most of its cells that are there are, dates
// before values where they tie; empty where none is there.
Kind KindOf(const Tally& t);

}  // namespace csv
