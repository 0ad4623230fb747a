// The stages in order: the delimiter, the sample split with it, the
// preamble, the header, the width of a row and each column's kind.

#include "Shape.h"

#include <algorithm>

#include "Dates.h"
#include "Delimiter.h"
#include "Header.h"

namespace csv {

namespace {

// The fields of a row: the header's, or the widest row's; and the first
// row wider than the header, which a later message names.
void Measure(const Sample& r, Shape& shape)
{
    if (!shape.header) {
        for (const Record& row : r.rows) {
            shape.width = std::max(shape.width, Width(row));
        }
        return;
    }
    shape.headerLine = r.rows[0].line;
    shape.width = Width(r.rows[0]);
    for (const Record& row : r.rows) {
        if (Width(row) > shape.width) {
            shape.widerLine = row.line;
            shape.widerWidth = Width(row);
            return;
        }
    }
}

// The first cell of each sort a message may name.
void First(bool is, std::size_t line, std::string_view cell, std::size_t& firstLine, std::string& first)
{
    if (is && firstLine == 0) {
        firstLine = line;
        first = cell;
    }
}

void Note(Column& column, const Judgement& j, std::size_t line, std::string_view cell)
{
    std::string none;
    First(j.cell == Cell::text || j.unread, line, cell, column.otherLine, column.other);
    First(j.unread, line, cell, column.unreadLine, column.unreadCell);
    First(j.cell == Cell::date, line, cell, column.dateLine, none);
    First(j.cell != Cell::date && j.cell != Cell::missing, line, cell, column.notDateLine, column.notDate);
    First(j.date.shaped && j.date.orders == 0, line, cell, column.undatedLine, column.undated);
}

}  // namespace

void Kinds(const Sample& r, std::size_t first, Shape& shape)
{
    shape.columns.resize(shape.width);
    for (std::size_t c = 0; c < shape.width; ++c) {
        Column& column = shape.columns.at(c);
        // Numbers are dates in a column named for them, and eight digits in
        // the first where there are no names.
        const bool named = shape.header && NameSaysDates(column.name);
        column.dating = named ? Dating::named : !shape.header && c == 0 ? Dating::compact : Dating::plain;
        Tally t;
        std::size_t times = 0;
        for (std::size_t i = first; i < r.rows.size(); ++i) {
            const Record& row = r.rows[i];
            const std::string_view cell = Trim(Field(row, c));
            const Judgement j = Judge(cell, TypedOf(row, c), column.dating);
            Count(t, j);
            times += static_cast<std::size_t>(j.cell == Cell::text && ReadTime(cell).has_value());
            Note(column, j, row.line, cell);
        }
        column.kind = KindOf(t);
        column.unread = column.unreadLine != 0;
        column.times = Present(t) > 0 && times == Present(t);
        column.united = t.units * 2 > t.values;
        column.sparse = Present(t) * 10 <= r.rows.size() - first;
        column.looksDated = (Present(t) > 0 && t.shaped * 2 >= Present(t)) || named;
    }
}

bool ShapeOfRows(const Sample& sample, const Settings& settings, Shape& shape, Failure& failure)
{
    shape.rows = sample.rows.size();
    if (sample.rows.empty()) {
        return true;
    }
    if (!CheckPreamble(sample, settings, failure)) {
        return false;
    }
    shape.header = NamesTheColumns(sample, settings.header);
    Measure(sample, shape);
    // Every row one field wider than the header and numbered 1, 2, 3 first,
    // as R's write.table writes its row names: the first column has no name.
    std::size_t number = 0;
    const bool rowNames = shape.header && sample.rows.size() > 1 &&
                          std::all_of(sample.rows.begin() + 1, sample.rows.end(), [&](const Record& row) {
                              const auto n = ReadCount(Trim(Field(row, 0)));
                              return Width(row) == shape.width + 1 && n && *n == ++number;
                          });
    const std::size_t shift = rowNames ? 1 : 0;
    if (rowNames) {
        shape.width += 1;
        shape.widerLine = 0;
        shape.widerWidth = 0;
    }
    shape.columns.resize(shape.width);
    for (std::size_t c = shift; c < shape.width && shape.header; ++c) {
        shape.columns[c].name = Trim(Field(sample.rows[0], c - shift));
    }
    Kinds(sample, shape.header ? 1 : 0, shape);
    return true;
}

bool FindShape(std::string_view text, bool final, std::size_t firstLine, const Settings& settings, Shape& shape,
               Failure& failure)
{
    shape = Shape{};
    if (settings.delimiter) {
        shape.delimiter = *settings.delimiter;
    } else if (!ChooseDelimiter(text, final, firstLine, settings, shape.delimiter, failure)) {
        return false;
    }
    Sample r;
    Split(text, final, shape.delimiter, firstLine, r);
    if (!r.failure.what.empty()) {
        failure = r.failure;
        return false;
    }
    return ShapeOfRows(r, settings, shape, failure);
}

}  // namespace csv
