// The column of values, by number, by name, by its letter in a sheet, or as
// the only column of values; and the column of dates: the one named, or the
// first other column whose cells are dates. A name that fits two columns,
// or a number that is also a name, is asked about, and a column that looks
// dated but whose cells are not read is an error, never passed over.

#include <vector>

#include "Sheet.h"
#include "Shape.h"
#include "Text.h"
#include "Values.h"
#include "Words.h"

namespace csv {

namespace {

// The columns whose name is name: exactly, else in another case.
std::vector<std::size_t> Named(const Shape& shape, std::string_view name)
{
    std::vector<std::size_t> found;
    if (!shape.header) {
        return found;
    }
    for (const bool exact : {true, false}) {
        for (std::size_t c = 0; c < shape.columns.size(); ++c) {
            const std::string& n = shape.columns[c].name;
            if (!n.empty() && (exact ? n == name : Folded(n) == Folded(name))) {
                found.push_back(c);
            }
        }
        if (!found.empty()) {
            return found;
        }
    }
    return found;
}

std::string NoNames(const Settings& settings)
{
    return settings.header == Header::no ? "with --no-header there are no names: give the column by its number"
                                         : "the first line holds values, not the columns' names: give the column "
                                           "by its number, or --header if it names them";
}

// The column given names by a number (#N, N) or a sheet's letters, if it is such;
// false, with why, where it is past the last.
bool Placed(const Shape& shape, std::string_view given, std::optional<std::size_t>& column, Failure& failure)
{
    const bool byNumber = !given.empty() && given[0] == '#';
    const auto number = ReadCount(byNumber ? given.substr(1) : given);
    std::size_t letters = 0;
    if (number || byNumber) {
        if (!number || *number == 0 || *number > shape.width) {
            failure = {0, "there is no column " + std::string(byNumber ? given.substr(1) : given) + ": the " +
                              (shape.sheet ? "sheet" : "file") + " has " + Count(shape.width, "column", "columns")};
            return false;
        }
        column = *number - 1;
    } else if (shape.sheet && ColumnOfLetters(given, letters)) {
        if (letters >= shape.width) {
            failure = {0, "there is no column " + std::string(given) + ": the sheet's last column is " +
                              ColumnLetters(shape.width == 0 ? 0 : shape.width - 1)};
            return false;
        }
        column = letters;
    }
    return true;
}

// The column whose name is name, the one of two asked about, none named.
bool ByName(const Shape& shape, const Settings& settings, std::string_view name, std::string_view option,
            std::size_t& column, Failure& failure)
{
    if (!shape.header) {
        failure = {0, NoNames(settings)};
        return false;
    }
    const std::vector<std::size_t> named = Named(shape, name);
    if (named.size() > 1) {
        std::vector<std::string> which;
        which.reserve(named.size());
        for (const std::size_t c : named) {
            which.push_back(ColumnName(shape, c));
        }
        failure = {shape.headerLine, Count(named.size(), "column is", "columns are") + " named " + Quoted(name) +
                                         " (" + Few(which) + "): give one by its number, as " +
                                         ColumnOption(shape, option, named.front())};
        return false;
    }
    if (named.size() == 1) {
        column = named.front();
        return true;
    }
    std::vector<std::string> names;
    std::string all;
    for (const Column& c : shape.columns) {
        names.push_back(Quoted(c.name));
        all += c.name;
    }
    const std::string wanted = "no column " + Quoted(name) + " in the header";
    failure = {shape.headerLine, IsUtf8(all) ? wanted + "; its columns are " + Few(names)
                                             : wanted + ", whose names hold bytes that are not UTF-8: " +
                                                   EncodingAdvice(all)};
    return false;
}

// The column given names: #N, N, a sheet's letters, "NAME" or NAME. False,
// with why, where it names none or more than one.
bool Resolve(const Shape& shape, const Settings& settings, std::string_view given, std::string_view option,
             std::size_t& column, Failure& failure)
{
    const bool byName = given.size() >= 2 && given.front() == '"' && given.back() == '"';
    if (byName) {
        return ByName(shape, settings, given.substr(1, given.size() - 2), option, column, failure);
    }
    std::optional<std::size_t> placed;
    if (!Placed(shape, given, placed, failure)) {
        return false;
    }
    if (!placed) {
        return ByName(shape, settings, given, option, column, failure);
    }
    // A number or letters that are a name too are asked about.
    const std::vector<std::size_t> named = given[0] == '#' ? std::vector<std::size_t>{} : Named(shape, given);
    if (!named.empty() && !(named.size() == 1 && named.front() == *placed)) {
        const std::string asked = "--" + std::string(option) + "=" + std::string(given);
        failure = {shape.headerLine, asked + " is " + ColumnName(shape, *placed) + ", and the name of " +
                                         ColumnName(shape, named.front()) + ": give --" + std::string(option) + "=#" +
                                         std::to_string(*placed + 1) + " for the first, or --" + std::string(option) +
                                         "='\"" + std::string(given) + "\"' for the name"};
        return false;
    }
    column = *placed;
    return true;
}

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
        columns.guessed = true;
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
    if (shape.width == 1 && shape.columns.front().kind == Kind::text) {
        failure = {shape.columns.front().otherLine,
                   std::string(shape.sheet ? "no values: the rows are not values" : "no values: the lines are not values") +
                       ", as " + Quoted(shape.columns.front().other) + " is not" +
                       (settings.delimiter || shape.sheet
                            ? ""
                            : ", nor parted by a delimiter: give --delimiter, or --skip if a preamble comes first")};
        return false;
    }
    failure = {0, "no column holds values: give the column with --column"};
    return false;
}

// The column of dates, where --date-column names it or none.
bool DateNamed(const Shape& shape, const Settings& settings, Columns& columns, Failure& failure)
{
    std::size_t c = 0;
    if (!Resolve(shape, settings, settings.dateColumn, "date-column", c, failure)) {
        return false;
    }
    const Column& column = shape.columns[c];
    if (c == columns.value) {
        failure = {0, "--date-column names " + ColumnName(shape, c) + ", the column of values"};
        return false;
    }
    if (column.kind != Kind::dates) {
        const bool shaped = column.undatedLine != 0;
        failure = {shaped ? column.undatedLine : column.notDateLine,
                   ColumnName(shape, c) + " holds no dates this program reads" +
                       (column.notDateLine != 0 || shaped
                            ? std::string(", as ") + Quoted(shaped ? column.undated : column.notDate) + " is not one"
                            : std::string()) +
                       ": give --date-column=none to keep the file's order"};
        return false;
    }
    columns.date = c;
    return true;
}

// A column of times of day right after the dates is read with them, as
// hourly data writes 2024.01.02,01:00.
bool TimeBeside(const Shape& shape, Columns& columns)
{
    const std::size_t next = *columns.date + 1;
    if (next < shape.columns.size() && next != columns.value && shape.columns[next].times) {
        columns.time = next;
    }
    return true;
}

}  // namespace

std::string ColumnOption(const Shape& shape, std::string_view option, std::size_t column)
{
    const std::string number = std::to_string(column + 1);
    return "--" + std::string(option) + "=" + (Named(shape, number).empty() ? "" : "#") + number;
}

std::string ColumnName(const Shape& shape, std::size_t column)
{
    std::string name = "column " + (shape.sheet ? ColumnLetters(column) : std::to_string(column + 1));
    if (shape.header && column < shape.columns.size() && !shape.columns[column].name.empty()) {
        name += " (" + Quoted(shape.columns[column].name) + ")";
    }
    return name;
}

// The column of dates: none, the one named, or the first other column of
// them; a column that looks dated but is not read is an error.
bool DateColumn(const Shape& shape, const Settings& settings, Columns& columns, Failure& failure)
{
    if (settings.dateColumn == "none") {
        for (std::size_t c = 0; c < shape.columns.size() && !columns.setAside; ++c) {
            const Column& column = shape.columns[c];
            if (c != columns.value && (column.kind == Kind::dates || column.looksDated)) {
                columns.setAside = c;
            }
        }
        return true;
    }
    if (!settings.dateColumn.empty()) {
        return DateNamed(shape, settings, columns, failure) && TimeBeside(shape, columns);
    }
    for (std::size_t c = 0; c < shape.columns.size(); ++c) {
        if (c != columns.value && shape.columns[c].kind == Kind::dates) {
            columns.date = c;
            return TimeBeside(shape, columns);
        }
    }
    for (std::size_t c = 0; c < shape.columns.size(); ++c) {
        const Column& column = shape.columns[c];
        if (c == columns.value || !column.looksDated || column.kind == Kind::empty) {
            continue;
        }
        if (settings.order != Order::guessed) {
            columns.setAside = c;
            return true;
        }
        const bool shaped = column.undatedLine != 0;
        failure = {shaped ? column.undatedLine : column.notDateLine,
                   ColumnName(shape, c) + " looks like dates, but " + Quoted(shaped ? column.undated : column.notDate) +
                       " is none this program reads: give --date-column=none to keep the file's order, or "
                       "--oldest-first or --newest-first to take the rows in the order you name"};
        return false;
    }
    return true;
}

bool FindColumns(const Shape& shape, const Settings& settings, Columns& columns, Failure& failure)
{
    columns = Columns{};
    if (settings.column.empty()) {
        if (!Guess(shape, settings, columns, failure)) {
            return false;
        }
    } else if (!Resolve(shape, settings, settings.column, "column", columns.value, failure)) {
        return false;
    }
    const Column& chosen = shape.columns.at(columns.value);
    if (chosen.unread && columns.guessed) {
        const Number n = ReadNumber(chosen.unreadCell);
        failure = {chosen.unreadLine,
                   Quoted(chosen.unreadCell) + " in " + ColumnName(shape, columns.value) +
                       (n.unknownUnit ? " is a number in " + Quoted(n.unit) + ", a unit this program does not know: "
                                                                              "give " +
                                            ColumnOption(shape, "column", columns.value) + " to read it with it"
                                      : " is a number with separators this program does not read, so no value of it "
                                        "can be written")};
        return false;
    }
    return DateColumn(shape, settings, columns, failure);
}

}  // namespace csv
