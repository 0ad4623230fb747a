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
            t.Add(j);
            times += static_cast<std::size_t>(j.cell == Cell::text && ReadTime(cell).has_value());
            if ((j.cell == Cell::text || j.unread) && column.otherLine == 0) {
                column.otherLine = row.line;
                column.other = cell;
            }
            if (j.unread && column.unreadLine == 0) {
                column.unreadLine = row.line;
                column.unreadCell = cell;
            }
            if (j.cell == Cell::date && column.dateLine == 0) {
                column.dateLine = row.line;
            }
            if (j.cell != Cell::date && j.cell != Cell::missing && column.notDateLine == 0) {
                column.notDateLine = row.line;
                column.notDate = cell;
            }
            if (j.date.shaped && j.date.orders == 0 && column.undatedLine == 0) {
                column.undatedLine = row.line;
                column.undated = cell;
            }
        }
        column.kind = KindOf(t);
        column.unread = column.unreadLine != 0;
        column.times = t.Present() > 0 && times == t.Present();
        column.united = t.units * 2 > t.values;
        column.sparse = t.Present() * 10 <= r.rows.size() - first;
        column.looksDated = (t.Present() > 0 && t.shaped * 2 >= t.Present()) || named;
    }
}

bool ShapeOfRows(const Sample& r, const Settings& settings, Shape& shape, Failure& failure)
{
    shape.rows = r.rows.size();
    if (r.rows.empty()) {
        return true;
    }
    shape.sampledTo = r.rows.back().line;
    if (!CheckPreamble(r, settings, failure)) {
        return false;
    }
    shape.header = NamesTheColumns(r, settings.header);
    Measure(r, shape);
    shape.columns.resize(shape.width);
    for (std::size_t c = 0; c < shape.width && shape.header; ++c) {
        shape.columns[c].name = Trim(Field(r.rows[0], c));
    }
    Kinds(r, shape.header ? 1 : 0, shape);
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
