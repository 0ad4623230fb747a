// From a CSV file's bytes to the values of one column, oldest day first.
// Everything left unsaid is guessed only where the file settles it: the
// delimiter from the first line, the header from whether that line holds a
// value or a date, the column from which one holds values, the decimal mark
// from a value that reads in one convention only, the order from a column
// of dates. Where the file does not settle it, the conversion stops and
// says which option does.

#include "Convert.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "Values.h"

namespace csv {

namespace {

std::string Quoted(std::string_view text)
{
    return "\"" + std::string(text) + "\"";
}

// The fields a row has, less the empty ones at its end, which spreadsheets
// pad rows with (;;).
std::size_t Width(const Row& row)
{
    std::size_t n = row.fields.size();
    while (n > 0 && Trim(row.fields[n - 1]).empty()) {
        --n;
    }
    return n;
}

constexpr std::array<DateOrder, 3> dateOrders{DateOrder::ymd, DateOrder::dmy, DateOrder::mdy};

bool ReadsAsValueOrDate(std::string_view cell)
{
    return HowItReads(cell) != Reads::neither ||
           std::any_of(dateOrders.begin(), dateOrders.end(), [&](DateOrder o) { return ReadDate(cell, o).has_value(); });
}

// A comma is no delimiter where it is the decimal mark of a line that is
// one value, as in a column of values pasted from a spreadsheet.
char GuessDelimiter(std::string_view firstLine, char decimal)
{
    const bool oneValue = decimal == ',' && ReadValue(firstLine, Mark::comma).has_value();
    for (const char c : {'\t', ';', ',', '|'}) {
        if (!(c == ',' && oneValue) && firstLine.find(c) != std::string_view::npos) {
            return c;
        }
    }
    return 0;
}

std::string_view MarkName(Mark mark)
{
    return mark == Mark::point ? "a decimal point" : "a decimal comma";
}

std::string Lower(std::string_view s)
{
    std::string lower(s);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

std::string_view Cell(const Row& row, std::size_t column)
{
    return column < row.fields.size() ? Trim(row.fields[column]) : std::string_view();
}

// The work of one conversion, with the rows and what has been found so far.
class Conversion {
public:
    Conversion(const Settings& s, Outcome& o, Failure& f) : settings(s), outcome(o), failure(f) {}

    bool Run(std::string_view bytes);

private:
    bool Fail(std::size_t line, std::string what)
    {
        failure = {line, std::move(what)};
        return false;
    }
    [[nodiscard]] std::string Name(std::size_t column) const
    {
        std::string name = "column " + std::to_string(column + 1);
        if (header != nullptr && column < header->fields.size() && !Trim(header->fields[column]).empty()) {
            name += " (" + Quoted(Trim(header->fields[column])) + ")";
        }
        return name;
    }

    bool Rows(std::string_view bytes);
    bool FindHeader();
    bool CheckWidths();
    bool FindColumn();
    bool ColumnByName();
    bool GuessColumn();
    bool ReadValues();
    bool FindMark(Mark& mark, const Row*& settledBy);
    // A way to read a column's dates: +1 oldest first, -1 newest first, 0
    // neither, and the first of data that breaks the order.
    struct Reading {
        int way;
        std::size_t breaksAt;
    };
    [[nodiscard]] std::vector<Reading> DateReadings(std::size_t c) const;
    bool FindOrder();
    bool OrderBy(std::size_t c, const std::vector<Reading>& readings);

    const Settings& settings;
    Outcome& outcome;
    Failure& failure;
    std::vector<Row> rows;
    const Row* header = nullptr;
    std::vector<const Row*> data;
    std::size_t width = 0;
    std::size_t column = 0;
};

bool Conversion::Rows(std::string_view bytes)
{
    std::string text;
    if (!Decode(bytes, text, failure)) {
        return false;
    }
    outcome.delimiter = settings.delimiter;
    if (outcome.delimiter == 0) {
        outcome.delimiter = GuessDelimiter(FirstLineOutsideQuotes(text, settings.skip), settings.decimal);
        outcome.delimiterGuessed = true;
    }
    if (!Split(text, outcome.delimiter, settings.skip, rows, failure)) {
        return false;
    }
    rows.erase(std::remove_if(rows.begin(), rows.end(), [](const Row& r) { return Width(r) == 0; }), rows.end());
    if (rows.empty()) {
        return Fail(0, settings.skip > 0 ? "no values: the file holds no line past the " +
                                               std::to_string(settings.skip) + " lines skipped"
                                         : "no values: the file holds no line");
    }
    return true;
}

bool Conversion::FindHeader()
{
    const Row& first = rows.front();
    bool named = settings.header == Header::yes;
    if (settings.header == Header::guessed) {
        named = std::none_of(first.fields.begin(), first.fields.end(),
                             [](const std::string& cell) { return ReadsAsValueOrDate(cell); });
    }
    if (named) {
        header = &first;
    } else if (!settings.column.empty() && !ReadCount(settings.column)) {
        return Fail(first.line, settings.header == Header::no
                                    ? "with --no-header there are no names: give the column by its number"
                                    : "this line holds values, not the columns' names: give the column by its "
                                      "number, or --header if it names them");
    }
    outcome.header = named;
    for (std::size_t i = named ? 1 : 0; i < rows.size(); ++i) {
        data.push_back(&rows[i]);
    }
    if (data.empty()) {
        return Fail(first.line, "no values: the file holds its header line alone");
    }
    return true;
}

bool Conversion::CheckWidths()
{
    if (header == nullptr) {
        // With no names to count, the widest row: rows may end early where
        // their last fields are empty.
        for (const Row* row : data) {
            width = std::max(width, Width(*row));
        }
        return true;
    }
    const Row& reference = *header;
    width = Width(reference);
    for (const Row* row : data) {
        if (Width(*row) > width) {
            std::string what = "this line has " + std::to_string(Width(*row)) + " fields, where line " +
                               std::to_string(reference.line) + " has " + std::to_string(width);
            if (width == 1) {
                what += ": give --skip=" + std::to_string(settings.skip + 1) +
                        " or more if the header comes later";
            } else {
                what += ": a value holding the delimiter is not in quotes, or the fields are not separated by " +
                        DelimiterName(outcome.delimiter) + " (give --delimiter)";
            }
            return Fail(row->line, what);
        }
    }
    return true;
}

bool Conversion::FindColumn()
{
    const auto n = ReadCount(settings.column);
    if (n && (*n < 1 || *n > width)) {
        return Fail(0, "there is no column " + settings.column + ": the file has " + std::to_string(width));
    }
    if (n) {
        column = *n - 1;
    } else if (!(settings.column.empty() ? GuessColumn() : ColumnByName())) {
        return false;
    }
    outcome.column = column + 1;
    if (header != nullptr) {
        outcome.columnName = Trim(header->fields[column]);
    }
    return true;
}

bool Conversion::ColumnByName()
{
    for (const bool exact : {true, false}) {
        for (std::size_t i = 0; i < width; ++i) {
            const std::string_view name = Trim(header->fields[i]);
            if (exact ? name == settings.column : Lower(name) == Lower(settings.column)) {
                column = i;
                return true;
            }
        }
    }
    std::string names;
    for (std::size_t i = 0; i < width; ++i) {
        names += (i > 0 ? ", " : "") + Quoted(Trim(header->fields[i]));
    }
    return Fail(header->line, "no column " + Quoted(settings.column) + " in the header; its columns are " + names);
}

bool Conversion::GuessColumn()
{
    // The columns of which half the cells or more are values, so that a
    // value that cannot be read is named, not the column left out; one
    // without a name, as R's row numbers, is none.
    std::vector<std::size_t> candidates;
    std::string names;
    for (std::size_t i = 0; i < width; ++i) {
        const auto values = std::count_if(data.begin(), data.end(), [&](const Row* row) {
            return HowItReads(Cell(*row, i)) != Reads::neither;
        });
        const bool named = header == nullptr || !Trim(header->fields[i]).empty();
        if (named && values > 0 && static_cast<std::size_t>(values) * 2 >= data.size()) {
            candidates.push_back(i);
            names += (names.empty() ? "" : ", ") + Name(i);
        }
    }
    if (candidates.size() == 1) {
        column = candidates.front();
        return true;
    }
    if (candidates.size() > 1) {
        return Fail(0, "more than one column holds values (" + names + "): choose one with --column");
    }
    return Fail(0, outcome.delimiterGuessed && outcome.delimiter == 0
                       ? "no values: the first line has no delimiter, so each line is read as one field; "
                         "give --skip if the header comes later, or --delimiter"
                       : "no column holds values: give the column with --column");
}

bool Conversion::ReadValues()
{
    for (const Row* row : data) {
        if (column >= row->fields.size()) {
            return Fail(row->line, "this line has " + std::to_string(row->fields.size()) + " fields, and no " +
                                       Name(column));
        }
        if (Cell(*row, column).empty()) {
            return Fail(row->line, "no value in " + Name(column));
        }
    }
    Mark mark = Mark::point;
    const Row* settledBy = nullptr;
    if (!FindMark(mark, settledBy)) {
        return false;
    }
    for (const Row* row : data) {
        const std::string_view cell = Cell(*row, column);
        auto value = ReadValue(cell, mark);
        if (!value) {
            std::string what = "cannot read " + Quoted(cell) + " in " + Name(column) + " as a number with " +
                               std::string(MarkName(mark));
            if (settledBy != nullptr) {
                what += ", which line " + std::to_string(settledBy->line) + "'s " +
                        Quoted(Cell(*settledBy, column)) + " has";
            }
            return Fail(row->line, what);
        }
        outcome.values.push_back(std::move(*value));
    }
    return true;
}

bool Conversion::FindMark(Mark& mark, const Row*& settledBy)
{
    if (settings.decimal != 0) {
        mark = settings.decimal == ',' ? Mark::comma : Mark::point;
        outcome.decimal = settings.decimal;
        return true;
    }
    outcome.decimalGuessed = true;
    // The first value that reads with one mark only settles it.
    for (const Row* row : data) {
        const Reads reads = HowItReads(Cell(*row, column));
        if (reads == Reads::point || reads == Reads::comma) {
            mark = reads == Reads::point ? Mark::point : Mark::comma;
            outcome.decimal = reads == Reads::point ? '.' : ',';
            settledBy = row;
            return true;
        }
    }
    // None does: fine where every value reads the same either way.
    for (const Row* row : data) {
        const std::string_view cell = Cell(*row, column);
        const Reads reads = HowItReads(cell);
        if (reads == Reads::different) {
            return Fail(row->line, Quoted(cell) + " reads as " + *ReadValue(cell, Mark::point) +
                                       " with a decimal point and as " + *ReadValue(cell, Mark::comma) +
                                       " with a decimal comma, and no value in " + Name(column) +
                                       " settles which: give --decimal=. or --decimal=,");
        }
        if (reads == Reads::neither) {
            return Fail(row->line, "cannot read " + Quoted(cell) + " in " + Name(column) + " as a number");
        }
    }
    return true;
}

std::vector<Conversion::Reading> Conversion::DateReadings(std::size_t c) const
{
    std::vector<Reading> readings;
    for (const DateOrder order : dateOrders) {
        std::vector<std::int64_t> dates;
        for (const Row* row : data) {
            const auto date = ReadDate(Cell(*row, c), order);
            if (!date) {
                break;
            }
            dates.push_back(*date);
        }
        if (dates.size() != data.size()) {
            continue;
        }
        // The way the first two run, and where the rest first stop going it.
        const auto way = [&](std::size_t i) { return dates[i] > dates[i - 1] ? 1 : dates[i] < dates[i - 1] ? -1 : 0; };
        std::size_t i = 1;
        while (i < dates.size() && way(1) != 0 && way(i) == way(1)) {
            ++i;
        }
        readings.push_back({i == dates.size() ? way(1) : 0, i});
    }
    return readings;
}

bool Conversion::FindOrder()
{
    outcome.reversed = settings.order == Order::newestFirst;
    for (std::size_t c = 0; c < width && data.size() > 1; ++c) {
        const auto readings = c == column ? std::vector<Reading>() : DateReadings(c);
        if (!readings.empty()) {
            outcome.dateColumn = c + 1;
            if (!OrderBy(c, readings)) {
                return false;
            }
            break;
        }
    }
    if (outcome.reversed) {
        std::reverse(outcome.values.begin(), outcome.values.end());
    }
    return true;
}

bool Conversion::OrderBy(std::size_t c, const std::vector<Reading>& readings)
{
    const bool up = std::any_of(readings.begin(), readings.end(), [](const Reading& r) { return r.way > 0; });
    const bool down = std::any_of(readings.begin(), readings.end(), [](const Reading& r) { return r.way < 0; });
    const std::string dates = "the dates in " + Name(c);
    if (!up && !down) {
        const Row& at = *data[readings.front().breaksAt];
        const Row& before = *data[readings.front().breaksAt - 1];
        return Fail(at.line, dates + " are out of order: " + Quoted(Cell(at, c)) + " comes after " +
                                 Quoted(Cell(before, c)) + " on line " + std::to_string(before.line));
    }
    if (up && down) {
        // Day and month read either way, and the two ways run opposite ways.
        return settings.order != Order::guessed ||
               Fail(0, dates + " run oldest first with the day and the month read one way, and newest first read "
                               "the other: give --oldest-first or --newest-first");
    }
    if (down && settings.order == Order::oldestFirst) {
        return Fail(0, dates + " run newest first, but --oldest-first was given");
    }
    if (up && settings.order == Order::newestFirst) {
        return Fail(0, dates + " run oldest first, but --newest-first was given");
    }
    outcome.reversed = down;
    outcome.reversedByDates = down;
    return true;
}

bool Conversion::Run(std::string_view bytes)
{
    return Rows(bytes) && FindHeader() && CheckWidths() && FindColumn() && ReadValues() && FindOrder();
}

}  // namespace

std::string DelimiterName(char delimiter)
{
    switch (delimiter) {
    case '\t':
        return "a tab";
    case 0:
        return "nothing (one column)";
    default:
        return "'" + std::string(1, delimiter) + "'";
    }
}

bool Convert(std::string_view bytes, const Settings& settings, Outcome& outcome, Failure& failure)
{
    outcome = Outcome{};
    return Conversion(settings, outcome, failure).Run(bytes);
}

}  // namespace csv
