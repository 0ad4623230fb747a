#pragma once

// The file's shape, found from its first lines in stages, each in a file of
// its own: the delimiter (Delimiter.cpp), what each cell is and each
// column's kind (Types.cpp), the preamble and the header (Header.cpp); then
// the column of values and the column of dates (Columns.cpp). Every row of
// the file is then held to it (Convert.cpp).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Records.h"
#include "Sample.h"
#include "Settings.h"
#include "Types.h"

namespace csv {

struct Column {
    std::string name;       // the header's, without blanks around it
    Kind kind = Kind::empty;
    bool looksDated = false;  // laid out as dates, or named for them
    Dating dating = Dating::plain;  // how far its cells may be dates
    bool unread = false;      // holds values this program cannot read
    bool times = false;       // every cell a time of day, as beside a date
    bool united = false;      // most of its values carry a unit
    bool sparse = false;      // at most a tenth of its cells are there
    std::size_t dateLine = 0; // the first date in it
    std::size_t otherLine = 0;  // the first cell not of its kind, for messages
    std::string other;
    std::size_t undatedLine = 0;  // the first laid out as a date but none
    std::string undated;
    std::size_t notDateLine = 0;  // the first that is there and no date
    std::string notDate;
    std::size_t unreadLine = 0;   // the first value it cannot read
    std::string unreadCell;
};

struct Shape {
    Delimiter delimiter = 0;
    bool sheet = false;       // rows of a spreadsheet, not lines of text
    bool header = false;
    std::size_t headerLine = 0;
    std::size_t width = 0;    // the fields of a row
    std::vector<Column> columns;
    std::size_t rows = 0;     // in the sample, the header among them
    std::size_t widerLine = 0;   // the sample's first row wider than the header
    std::size_t widerWidth = 0;
};

// The shape of the records in text, which starts on line firstLine; final
// says the file ends with it.
bool FindShape(std::string_view text, bool final, std::size_t firstLine, const Settings& settings, Shape& shape,
               Failure& failure);
// The shape of rows already split, as a sheet's.
bool ShapeOfRows(const Sample& sample, const Settings& settings, Shape& shape, Failure& failure);

// Each column's kind, from the rows from first on, into shape.columns.
void Kinds(const Sample& r, std::size_t first, Shape& shape);

struct Columns {
    std::size_t value = 0;
    bool guessed = false;     // found as the only column of values
    std::optional<std::size_t> date;
    std::optional<std::size_t> time;  // times of day beside the dates
    // A column that looks dated, not read because the order was given or
    // --date-column said another or none.
    std::optional<std::size_t> setAside;
};

bool FindColumns(const Shape& shape, const Settings& settings, Columns& columns, Failure& failure);

// "column 2 ("Close")", or "column 2" where it has no name; in a sheet,
// "column B ("Close")".
std::string ColumnName(const Shape& shape, std::size_t column);
// The option that names column alone: --column=3, or --column=#3 where 3
// is a column's name too.
std::string ColumnOption(const Shape& shape, std::string_view option, std::size_t column);

}  // namespace csv
