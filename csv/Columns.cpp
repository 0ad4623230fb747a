// The column of values, by number, by name or by its kind, and the column
// of dates: the first other column whose cells are dates. A column that
// looks dated but whose cells are not read is an error, never passed over.

#include <vector>

#include "Dialect.h"
#include "Text.h"
#include "Values.h"
#include "Words.h"

namespace csv {

namespace {

// Matches settings.column against the header's names; FindColumns comes here only when ReadCount
// finds no number in it, so a column whose name reads as a count is chosen by its position.
bool ByName(const Shape& shape, const Settings& settings, Columns& columns, Failure& failure)
{
    if (!shape.header) {
        failure = {0, settings.header == Header::no
                          ? "with --no-header there are no names: give the column by its number"
                          : "the first line holds values, not the columns' names: give the column by its "
                            "number, or --header if it names them"};
        return false;
    }
    // The exact pass goes through every column before the folded one starts. With the header
    // close,Close and the setting Close, index 1 is found, where a folded comparison alone would
    // stop at index 0. Of equal names the first wins.
    for (const bool exact : {true, false}) {
        for (std::size_t c = 0; c < shape.columns.size(); ++c) {
            const std::string& name = shape.columns[c].name;
            if (exact ? name == settings.column : Folded(name) == Folded(settings.column)) {
                columns.value = c;
                return true;
            }
        }
    }
    std::vector<std::string> names;
    // One name that is not UTF-8 is enough to drop the whole list from the message, and the advice
    // on the encoding takes its place.
    bool utf8 = true;
    for (const Column& c : shape.columns) {
        names.push_back(Quoted(c.name));
        utf8 = utf8 && IsUtf8(c.name);
    }
    const std::string wanted = "no column " + Quoted(settings.column) + " in the header";
    failure = {shape.headerLine, utf8 ? wanted + "; its columns are " + Few(names)
                                      : wanted + ", whose names hold bytes that are not UTF-8: " + EncodingAdvice()};
    return false;
}

// Succeeds only where exactly one column qualifies. Two or more are an error that lists them, so
// the choice is left to --column and never made by position.
bool Guess(const Shape& shape, const Settings& settings, Columns& columns, Failure& failure)
{
    // A column without a name, as R's row numbers, is none.
    std::vector<std::size_t> found;
    for (std::size_t c = 0; c < shape.columns.size(); ++c) {
        const Column& column = shape.columns[c];
        if (column.kind == Kind::values && (!shape.header || !column.name.empty())) {
            found.push_back(c);
        }
    }
    if (found.size() == 1) {
        columns.value = found.front();
        return true;
    }
    if (found.size() > 1) {
        std::vector<std::string> names;
        names.reserve(found.size());
        for (const std::size_t c : found) {
            names.push_back(ColumnName(shape, c));
        }
        failure = {0, "more than one column holds values (" + Few(names) + "): choose one with --column"};
        return false;
    }
    // A single column of text may mean that the delimiter was not found, so the message shows a
    // cell that is no value and names --delimiter, unless one was given.
    if (shape.width == 1 && shape.columns.front().kind == Kind::text) {
        failure = {shape.columns.front().otherLine,
                   "no values: the lines are not values, as " + Quoted(shape.columns.front().other) + " is not" +
                       (settings.delimiter ? "" : ", nor parted by a delimiter: give --delimiter, or --skip if a "
                                                  "preamble comes first")};
        return false;
    }
    failure = {0, "no column holds values: give the column with --column"};
    return false;
}

}  // namespace

// Counts from 1, as --column does: index 2 gives "column 3", with the name after it where the
// header has one. An index past shape.columns gets its number alone.
std::string ColumnName(const Shape& shape, std::size_t column)
{
    std::string name = "column " + std::to_string(column + 1);
    if (shape.header && column < shape.columns.size() && !shape.columns[column].name.empty()) {
        name += " (" + Quoted(shape.columns[column].name) + ")";
    }
    return name;
}

// The value column comes first, by number, by name or by guess, since the search for dates must
// leave it out.
bool FindColumns(const Shape& shape, const Settings& settings, Columns& columns, Failure& failure)
{
    columns = Columns{};
    const auto number = ReadCount(settings.column);
    // Zero is refused here, before the subtraction below turns the number into an index: column 1
    // is index 0, and shape.width is the last number allowed.
    if (number && (*number < 1 || *number > shape.width)) {
        failure = {0, "there is no column " + settings.column + ": the file has " +
                          Count(shape.width, "column", "columns")};
        return false;
    }
    if (number) {
        columns.value = *number - 1;
    } else if (!(settings.column.empty() ? Guess(shape, settings, columns, failure)
                                         : ByName(shape, settings, columns, failure))) {
        return false;
    }
    for (std::size_t c = 0; c < shape.columns.size(); ++c) {
        if (c != columns.value && shape.columns[c].kind == Kind::dates) {
            columns.date = c;
            return true;
        }
    }
    // Reached only when no other column has Kind::dates. The first column that looks dated then
    // decides: it is set aside or ends the search with an error.
    for (std::size_t c = 0; c < shape.columns.size(); ++c) {
        const Column& column = shape.columns[c];
        if (c == columns.value || !column.looksDated || column.kind == Kind::empty) {
            continue;
        }
        // With the order given by the user the rows can be taken without dates, so the column is
        // only noted in setAside and columns.date stays empty.
        if (settings.order != Order::guessed) {
            columns.setAside = c;
            return true;
        }
        // A nonzero undatedLine means there is an undated cell to show, which is preferred to the
        // column's other cell; the line reported goes with the cell chosen.
        const bool shaped = column.undatedLine != 0;
        failure = {shaped ? column.undatedLine : column.otherLine,
                   ColumnName(shape, c) + " looks like dates, but " + Quoted(shaped ? column.undated : column.other) +
                       " is none this program reads: give --oldest-first or --newest-first to take the rows in the "
                       "order you name"};
        return false;
    }
    // Having no date column is no failure: columns.date stays empty, and the order then comes from
    // the settings alone.
    return true;
}

}  // namespace csv
