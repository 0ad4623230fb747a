#pragma once

// The file's shape, found from its first lines as CSV dialect research's
// data consistency measure finds it: the delimiter that splits the lines
// into the same number of fields, most of them values, dates or empty; the
// header from how the first line's cells differ from the rest, column by
// column; each column's kind from most of its cells. Then the column of
// values and the column of dates.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Records.h"
#include "Settings.h"

namespace csv {

enum class Kind { empty, values, dates, text };

struct Column {
    std::string name;       // the header's, without blanks around it
    Kind kind = Kind::empty;
    bool looksDated = false;  // laid out as dates, or named for them
    std::size_t otherLine = 0;  // the first cell not of its kind, for messages
    std::string other;
    std::size_t undatedLine = 0;  // the first laid out as a date but none
    std::string undated;
};

struct Shape {
    Delimiter delimiter = 0;
    bool header = false;
    std::size_t headerLine = 0;
    std::size_t width = 0;    // the fields of a row
    std::vector<Column> columns;
    std::size_t rows = 0;     // in the sample, the header among them
    std::size_t widerLine = 0;   // the sample's first row wider than the header
    std::size_t widerWidth = 0;
};

// The shape of the records in sample, which starts on line firstLine;
// final says the file ends with it.
bool FindShape(std::string_view sample, bool final, std::size_t firstLine, const Settings& settings, Shape& shape,
               Failure& failure);

struct Columns {
    std::size_t value = 0;
    std::optional<std::size_t> date;
    // A column that looks dated, not read because the order was given.
    std::optional<std::size_t> setAside;
};

bool FindColumns(const Shape& shape, const Settings& settings, Columns& columns, Failure& failure);

// Where the sample cannot be split strictly (a quote that never closes, a
// NUL byte), why; a guess that fails on it would name the wrong cause.
bool SplitsCleanly(std::string_view sample, bool final, std::size_t firstLine, Delimiter d, Failure& failure);

// "column 2 ("Close")", or "column 2" where it has no name.
std::string ColumnName(const Shape& shape, std::size_t column);

// ',' for a comma, "a tab", "blanks", as messages name a delimiter; and as
// --delimiter takes it.
std::string DelimiterName(Delimiter d);
std::string DelimiterOption(Delimiter d);

}  // namespace csv
