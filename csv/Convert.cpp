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

// A comma is no delimiter where it is the decimal mark, as in a column of
// values pasted from a spreadsheet.
char GuessDelimiter(std::string_view firstLine, char decimal)
{
    for (const char c : {'\t', ';', ',', '|'}) {
        if (c != decimal && firstLine.find(c) != std::string_view::npos) {
            return c;
        }
    }
    return 0;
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

namespace {

std::string_view MarkName(Mark mark)
{
    return mark == Mark::point ? "a decimal point" : "a decimal comma";
}

// A column's number, as --column gives it: a few digits.
std::optional<std::size_t> ColumnNumber(std::string_view s)
{
    if (s.empty() || s.size() > 6 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    std::size_t n = 0;
    for (const char c : s) {
        n = n * 10 + static_cast<std::size_t>(c - '0');
    }
    return n;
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
    [[nodiscard]] std::string_view Cell(const Row& row, std::size_t column) const
    {
        return column < row.fields.size() ? Trim(row.fields[column]) : std::string_view();
    }

    bool Rows(std::string_view bytes);
    bool FindHeader();
    bool CheckWidths();
    bool FindColumn();
    bool ReadValues();
    bool FindOrder();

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
    } else if (!settings.column.empty() && !ColumnNumber(settings.column)) {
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
    if (const auto n = ColumnNumber(settings.column)) {
        if (*n < 1 || *n > width) {
            return Fail(0, "there is no column " + settings.column + ": the file has " + std::to_string(width));
        }
        column = *n - 1;
    } else if (!settings.column.empty()) {
        std::optional<std::size_t> found;
        for (const bool exact : {true, false}) {
            for (std::size_t i = 0; i < width && !found; ++i) {
                const std::string_view name = Trim(header->fields[i]);
                if (exact ? name == settings.column : Lower(name) == Lower(settings.column)) {
                    found = i;
                }
            }
        }
        if (!found) {
            std::string names;
            for (std::size_t i = 0; i < width; ++i) {
                names += (i > 0 ? ", " : "") + Quoted(Trim(header->fields[i]));
            }
            return Fail(header->line, "no column " + Quoted(settings.column) + " in the header; its columns are " +
                                          names);
        }
        column = *found;
    } else {
        // The columns of which half the cells or more are values, so that a
        // value that cannot be read is named, not the column left out; one
        // without a name, as R's row numbers, is none.
        std::vector<std::size_t> candidates;
        for (std::size_t i = 0; i < width; ++i) {
            if (header != nullptr && Trim(header->fields[i]).empty()) {
                continue;
            }
            const auto values = std::count_if(data.begin(), data.end(), [&](const Row* row) {
                return HowItReads(Cell(*row, i)) != Reads::neither;
            });
            if (values > 0 && static_cast<std::size_t>(values) * 2 >= data.size()) {
                candidates.push_back(i);
            }
        }
        if (candidates.empty()) {
            return Fail(0, outcome.delimiterGuessed && outcome.delimiter == 0
                               ? "no values: the first line has no delimiter, so each line is read as one field; "
                                 "give --skip if the header comes later, or --delimiter"
                               : "no column holds values: give the column with --column");
        }
        if (candidates.size() > 1) {
            std::string names;
            for (const std::size_t i : candidates) {
                names += (names.empty() ? "" : ", ") + Name(i);
            }
            return Fail(0, "more than one column holds values (" + names + "): choose one with --column");
        }
        column = candidates.front();
    }
    outcome.column = column + 1;
    if (header != nullptr) {
        outcome.columnName = Trim(header->fields[column]);
    }
    return true;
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
    std::optional<Mark> mark;
    const Row* settledBy = nullptr;
    if (settings.decimal != 0) {
        mark = settings.decimal == ',' ? Mark::comma : Mark::point;
    } else {
        outcome.decimalGuessed = true;
        for (const Row* row : data) {
            const Reads reads = HowItReads(Cell(*row, column));
            if (reads == Reads::point || reads == Reads::comma) {
                mark = reads == Reads::point ? Mark::point : Mark::comma;
                settledBy = row;
                break;
            }
        }
    }
    if (!mark) {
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
        // Every value reads the same either way.
        mark = Mark::point;
    } else {
        outcome.decimal = *mark == Mark::point ? '.' : ',';
    }
    for (const Row* row : data) {
        const std::string_view cell = Cell(*row, column);
        auto value = ReadValue(cell, *mark);
        if (!value) {
            std::string what = "cannot read " + Quoted(cell) + " in " + Name(column) + " as a number with " +
                               std::string(MarkName(*mark));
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

bool Conversion::FindOrder()
{
    bool reverse = settings.order == Order::newestFirst;
    for (std::size_t c = 0; c < width && data.size() > 1; ++c) {
        if (c == column) {
            continue;
        }
        // The readings of the column in which every cell is a date, and
        // which way each runs: +1 oldest first, -1 newest first, 0 neither.
        std::vector<std::pair<DateOrder, int>> readings;
        const Row* breaks = nullptr;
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
            const int way = dates[1] > dates[0] ? 1 : dates[1] < dates[0] ? -1 : 0;
            std::size_t i = 1;
            while (i < dates.size() && way != 0 && (dates[i] > dates[i - 1] ? 1 : dates[i] < dates[i - 1] ? -1 : 0) == way) {
                ++i;
            }
            readings.emplace_back(order, i == dates.size() ? way : 0);
            if (i < dates.size() && breaks == nullptr) {
                breaks = data[i];
            }
        }
        if (readings.empty()) {
            continue;
        }
        outcome.dateColumn = c + 1;
        if (header != nullptr) {
            outcome.dateColumnName = Trim(header->fields[c]);
        }
        const bool up = std::any_of(readings.begin(), readings.end(), [](const auto& r) { return r.second > 0; });
        const bool down = std::any_of(readings.begin(), readings.end(), [](const auto& r) { return r.second < 0; });
        if (!up && !down) {
            const auto at = std::find(data.begin(), data.end(), breaks);
            return Fail(breaks->line, "the dates in " + Name(c) + " are out of order: " + Quoted(Cell(*breaks, c)) +
                                          " comes after " + Quoted(Cell(**(at - 1), c)) + " on line " +
                                          std::to_string((*(at - 1))->line));
        }
        if (up && down) {
            // Day and month read either way, and the two run opposite ways.
            if (settings.order == Order::guessed) {
                return Fail(0, "the dates in " + Name(c) + " run oldest first with the day read before the month, and "
                                   "newest first the other way: give --oldest-first or --newest-first");
            }
        } else if (down && settings.order == Order::oldestFirst) {
            return Fail(0, "the dates in " + Name(c) + " run newest first, but --oldest-first was given");
        } else if (up && settings.order == Order::newestFirst) {
            return Fail(0, "the dates in " + Name(c) + " run oldest first, but --newest-first was given");
        } else if (down) {
            reverse = true;
            outcome.reversedByDates = true;
        }
        break;
    }
    if (reverse) {
        std::reverse(outcome.values.begin(), outcome.values.end());
        outcome.reversed = true;
    }
    return true;
}

bool Conversion::Run(std::string_view bytes)
{
    return Rows(bytes) && FindHeader() && CheckWidths() && FindColumn() && ReadValues() && FindOrder();
}

}  // namespace

bool Convert(std::string_view bytes, const Settings& settings, Outcome& outcome, Failure& failure)
{
    outcome = Outcome{};
    return Conversion(settings, outcome, failure).Run(bytes);
}

}  // namespace csv
