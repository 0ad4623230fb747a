// The one pass over the file: its first lines held as a sample for the
// shape, then each row, the sample's among them, held to it: its width,
// the kind of each of its cells, its value and its date. What the rows
// settle as they go (the decimal mark, the order of day and month, the way
// the dates run, the unit) is kept as it is settled, with the row that
// settled it, for the message that a later row at odds with it gets.

#include "Convert.h"

#include "Conversion.h"

#include <algorithm>

#include "Cursor.h"
#include "Dates.h"
#include "Delimiter.h"
#include "Formats.h"
#include "Order.h"
#include "Records.h"
#include "Sheet.h"
#include "Text.h"
#include "Types.h"
#include "Values.h"
#include "Words.h"

namespace csv {

namespace {

// The sample: enough lines to see the shape, read at once.
constexpr std::size_t sampleBytes = std::size_t{1} << 20;

std::string MarkName(Mark mark)
{
    return mark == Mark::point ? "a decimal point" : "a decimal comma";
}

// The least magnitude that a 32-bit float cannot hold, as a float reads
// it: halfway between the largest float and 2^128, which rounds up.
constexpr std::string_view floatBound = "340282356779733661637539395458142568448";

// Whether the number Adat.txt's text (a minus, digits, a full stop and
// digits, an exponent) is past the float range, so that erosodes could
// not read it.
bool PastFloatRange(std::string_view text)
{
    std::size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
    std::string digits;
    long long point = 0;  // digits before the full stop
    bool seen = false;
    for (; i < text.size() && text[i] != 'e'; ++i) {
        if (text[i] == '.') {
            seen = true;
            continue;
        }
        if (digits.empty() && text[i] == '0') {
            point -= seen ? 1 : 0;
            continue;
        }
        digits += text[i];
        point += seen ? 0 : 1;
    }
    if (digits.empty()) {
        return false;
    }
    long long exponent = 0;
    if (i < text.size()) {
        const bool minus = i + 1 < text.size() && text[i + 1] == '-';
        for (std::size_t k = i + (minus ? 2 : 1); k < text.size(); ++k) {
            exponent = std::min<long long>(exponent * 10 + (text[k] - '0'), 1000000);
        }
        exponent = minus ? -exponent : exponent;
    }
    // The value is 0.DIGITS times ten to the power point + exponent.
    const long long magnitude = point + exponent;
    const auto bound = static_cast<long long>(floatBound.size());
    if (magnitude != bound) {
        return magnitude > bound;
    }
    return std::string_view(digits).substr(0, floatBound.size()) >= floatBound;
}


}  // namespace

bool Conversion::Run()
{
    if (Begin() && Rows() && Finish()) {
        return true;
    }
    // Whatever stopped the run, bytes that are not UTF-8 may be its cause.
    if (decoder.Raw() && failure.what.find("--encoding") == std::string::npos) {
        failure.what += "; the file is not UTF-8: " + EncodingAdvice(records.Held());
    }
    // Read in the system's code page, a name not found may be one read
    // in the wrong one.
    const bool fellBack = settings.encoding == Encoding::automatic && settings.fallback != Encoding::automatic &&
                          decoder.Reading() == settings.fallback;
    if (fellBack && failure.what.rfind("no column", 0) == 0) {
        failure.what += "; the file was read as " + std::string(NameOf(settings.fallback)) +
                        ", the system's code page: give --encoding if it is in another, as windows-1250";
    }
    return false;
}

// "line 12", or in a sheet "row 12".
std::string Conversion::At(std::size_t line) const
{
    return (outcome.shape.sheet ? "row " : "line ") + std::to_string(line);
}

bool Conversion::Begin()
{
    std::string_view head;
    std::string why;
    if (!input.Peek(512, head, why)) {
        return Fail(0, why);
    }
    const Format format = FormatOf(head);
    if (format == Format::package) {
        return BeginSheet();
    }
    if (format != Format::text) {
        return Fail(0, Unread(format, input));
    }
    return BeginText();
}

bool Conversion::BeginText()
{
    std::string why;
    if (!records.SkipLines(settings.skip, why) || !records.SkipBlankLines(why)) {
        return Fail(records.Line(), why);
    }
    // The sample holds whole lines: at least one, however long.
    std::size_t size = sampleBytes;
    for (;;) {
        if (!records.Fill(size, why)) {
            return Fail(0, why);
        }
        // Two lines at least: a header and a row to compare it with.
        const std::string_view sample = records.Held();
        const std::size_t first = sample.find_first_of("\r\n");
        const std::size_t nul = sample.find('\0');
        if (nul != std::string_view::npos) {
            return Fail(records.Line() + LineEnds(sample.substr(0, nul)), "a NUL byte, which no text file holds");
        }
        if (records.Final() || size > 2 * Records::longest ||
            (first != std::string_view::npos && sample.find_first_of("\r\n", first + 2) != std::string_view::npos)) {
            break;
        }
        size *= 2;
    }
    if (decoder.Raw()) {
        return NotText(records.Held());
    }
    if (!FindShape(records.Held(), records.Final(), records.Line(), settings, outcome.shape, failure)) {
        return false;
    }
    if (outcome.shape.width == 0) {
        return Fail(0, settings.skip > 0
                           ? "no values: the file holds no line past the " + Count(settings.skip, "line", "lines") +
                                 " skipped"
                           : "no values: the file holds no line");
    }
    if (outcome.shape.header && outcome.shape.rows == 1 && records.Final()) {
        return Fail(outcome.shape.headerLine, "no values: the file holds its header line alone");
    }
    if (!FindColumns(outcome.shape, settings, outcome.columns, failure)) {
        // A guess that fails on a file split wrong would name the wrong cause.
        const Failure guess = failure;
        if (SplitsCleanly(records.Held(), records.Final(), records.Line(), outcome.shape.delimiter, failure)) {
            failure = guess;
            if (outcome.shape.widerLine != 0) {
                failure = {outcome.shape.widerLine, WiderRow(outcome.shape.widerWidth)};
            }
        }
        return false;
    }
    splitter = Splitter(outcome.shape.delimiter, true);
    return Columns();
}

// What the columns but those of the value and the date are held to.
bool Conversion::Columns()
{
    const Shape& shape = outcome.shape;
    for (std::size_t c = 0; c < shape.width; ++c) {
        if (c != outcome.columns.value && c != outcome.columns.date && c != outcome.columns.time) {
            held.push_back({c, shape.columns[c].kind, shape.columns[c].dating});
        }
    }
    if (settings.decimal) {
        canPoint = *settings.decimal == Mark::point;
        canComma = *settings.decimal == Mark::comma;
    }
    return true;
}

// Bytes that are not UTF-8 in the first lines, with no encoding named: the
// file's shape cannot be read from them, nor its names and values shown.
bool Conversion::NotText(std::string_view sample)
{
    const std::size_t first = std::min(FirstNotUtf8(sample), sample.size() - 1);
    return Fail(records.Line() + LineEnds(sample.substr(0, first)), std::string("this line holds bytes that are not UTF-8 (") +
                                            "0x" + Printable(sample.substr(first, 1)).substr(2) + "): " + EncodingAdvice(sample));
}

// Only builds the text; the caller adds the line. Under the header Date,Close the row
// 2024-01-08,1,5 has 3 fields where the header has 2, which is why a comma delimiter brings the
// hint about decimal commas.
std::string Conversion::WiderRow(std::size_t width) const
{
    const Shape& shape = outcome.shape;
    const std::string against =
        shape.header ? "the header on line " + std::to_string(shape.headerLine) + " has " : "the lines before have ";
    return "this line has " + Count(width, "field", "fields") + ", where " + against + std::to_string(shape.width) +
           ": a value holding " + DelimiterName(shape.delimiter) +
           (shape.delimiter == ',' ? ", as a decimal comma," : "") +
           " not in quotes, or fields parted by another delimiter";
}

bool Conversion::Rows()
{
    if (outcome.shape.sheet) {
        return SheetRows();
    }
    Record r;
    std::string why;
    for (;;) {
        std::size_t line = 0;
        const Splitter::Result result = records.Next(splitter, r, why, line);
        if (result == Splitter::Result::end) {
            outcome.encoding = decoder.Reading();
            return true;
        }
        if (result == Splitter::Result::failed) {
            return Fail(line, why);
        }
        if (!Row(r)) {
            return false;
        }
    }
}

// Whether the row is as wide as the header: a wider one holds a delimiter
// in a value, or is no row of the table; a narrower one lacks a cell of a
// column that holds values or dates, and would give the next column's.
bool Conversion::Fits(const Record& r)
{
    const Shape& shape = outcome.shape;
    const std::size_t width = Width(r);
    if (width > shape.width) {
        const std::string what = WiderRow(width);
        // Where no row has fit yet, the file's shape is at fault, not the row.
        if (outcome.values.Size() == 0 && outcome.bad == 0 && outcome.missing == 0 && !settings.skipBadRows) {
            return Fail(r.line, what);
        }
        return Misfit(r, what, {});
    }
    for (std::size_t c = r.fields.size(); c < shape.width; ++c) {
        const Kind kind = shape.columns[c].kind;
        if (kind == Kind::values || kind == Kind::dates || c == outcome.columns.value || c == outcome.columns.date) {
            return Misfit(r,
                          "this line has " + Count(r.fields.size(), "field", "fields") + ", where " +
                              (shape.header ? "the header on line " + std::to_string(shape.headerLine) + " has "
                                            : "the lines before have ") +
                              std::to_string(shape.width) + ": no cell for " + ColumnName(shape, c),
                          {});
        }
    }
    return true;
}

bool Conversion::Row(const Record& r)
{
    const Shape& shape = outcome.shape;
    if (Width(r) == 0) {
        return true;
    }
    if (shape.header && !headerTaken) {
        headerTaken = true;
        return true;
    }
    ++rows;
    const std::size_t bad = outcome.bad;
    if (!Shaped(r)) {
        return false;
    }
    // The date first: a row without one is no day, and so has no missing
    // value either.
    Date d;
    const std::string_view dateCell = outcome.columns.date ? Trim(Field(r, *outcome.columns.date)) : std::string_view();
    if (outcome.bad == bad && !Day(r, dateCell, d)) {
        return false;
    }
    if (outcome.bad != bad) {
        return true;  // left out
    }
    const std::size_t column = outcome.columns.value;
    const std::string_view cell = Trim(Field(r, column));
    if (TypedOf(r, column) == Typed::text && IsMissing(cell)) {
        return Missing(r, cell);
    }
    Number n;
    if (!Value(r, cell, n)) {
        return false;
    }
    if (n.digits.empty()) {
        return true;  // left out
    }
    Settle(n, r, cell);
    if (outcome.columns.date) {
        dates.Take(d, r.line, dateCell);
    }
    // A stored number is kept marked as Adat.txt's already; a minus before
    // a unit goes before the digits.
    kept.clear();
    if (n.typed || n.negated) {
        kept = n.typed ? "=" : "-";
    }
    kept += n.digits;
    if (!outcome.values.Add(kept)) {
        return Fail(r.line, "out of memory: the values kept reach " +
                                std::to_string(outcome.values.Bytes() >> 20) + " MiB, what this run may take");
    }
    outcome.firstRow = outcome.firstRow == 0 ? r.line : outcome.firstRow;
    outcome.lastRow = r.line;
    return true;
}

// The row held to the shape: its width, the kind of each of its cells, its
// value whole. One that does not fit is left out, or ends the run. A
// sheet's cells stand at their columns: an empty one is no cell short, and
// one past the header's is none of the table's.
bool Conversion::Shaped(const Record& r)
{
    const std::size_t bad = outcome.bad;
    if (!outcome.shape.sheet && !Fits(r)) {
        return false;
    }
    return outcome.bad != bad || (Others(r) && (outcome.bad != bad || Whole(r)));
}

// The row's date and time, where the file has them; d's orders are none
// where the row is left out.
bool Conversion::Day(const Record& r, std::string_view cell, Date& d)
{
    if (!outcome.columns.date) {
        return true;
    }
    if (!Dated(r, cell, d)) {
        return false;
    }
    return d.orders == 0 || !outcome.columns.time || Timed(r, d);
}

// The cells of the other columns, each held to its column's kind.
bool Conversion::Others(const Record& r)
{
    const Shape& shape = outcome.shape;
    for (Held& h : held) {
        const std::string_view cell = Trim(Field(r, h.column));
        if ((h.kind == Kind::text || h.kind == Kind::empty) && IsTotal(cell)) {
            return Misfit(r, Quoted(cell) + " in " + ColumnName(shape, h.column) + ": a total line, no day", cell);
        }
        if (h.kind == Kind::text || IsMissing(cell)) {
            continue;
        }
        if (h.kind == Kind::empty) {
            if (!Filled(r, h, cell)) {
                return false;
            }
            continue;
        }
        const Judgement j = Judge(cell, TypedOf(r, h.column), h.dating);
        const bool fits = h.kind == Kind::values ? j.cell == Cell::value : j.cell == Cell::date;
        if (!fits) {
            return Misfit(r,
                          Quoted(cell) + " in " + ColumnName(shape, h.column) + " is no " +
                              (h.kind == Kind::values ? "value" : "date") + ", where the column holds " +
                              (h.kind == Kind::values ? "values" : "dates"),
                          cell);
        }
    }
    return true;
}

// Whether the value is whole: a whole number with a comma and digits after
// it, in a column after it that is nearly always empty, is a decimal comma
// not in quotes that parted it in two.
bool Conversion::Whole(const Record& r)
{
    const Shape& shape = outcome.shape;
    const std::size_t next = outcome.columns.value + 1;
    if (shape.sheet || shape.delimiter != ',' || next >= shape.width || !shape.columns[next].sparse) {
        return true;
    }
    const std::string_view value = Trim(Field(r, outcome.columns.value));
    const std::string_view after = Trim(Field(r, next));
    const auto digits = [](std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), IsDigit); };
    if (!digits(value) || !digits(after)) {
        return true;
    }
    return Misfit(r,
                  Quoted(std::string(value) + "," + std::string(after)) + " in " +
                      ColumnName(shape, outcome.columns.value) + " and " + ColumnName(shape, next) +
                      ", nearly always empty: a decimal comma not in quotes?",
                  after);
}

// A column empty in the sample takes the kind of its first cell: text, or
// dates beside the column of dates; a value where the column of values was
// found as the only one, or dates where none were, would undo the shape.
bool Conversion::Filled(const Record& r, Held& h, std::string_view cell)
{
    const Shape& shape = outcome.shape;
    const Judgement j = Judge(cell, TypedOf(r, h.column), h.dating);
    const std::string column = ColumnName(shape, h.column);
    const std::string before =
        std::string("empty in the ") + (shape.sheet ? "rows" : "lines") + " before, holds " + Quoted(cell) + " here";
    // A whole number just before it, with a comma between: a decimal
    // comma not in quotes that parts a value in two.
    const std::string_view value = Trim(Field(r, outcome.columns.value));
    const bool spilt = shape.delimiter == ',' && h.column == outcome.columns.value + 1 && !value.empty() &&
                       std::all_of(value.begin(), value.end(), IsDigit) &&
                       std::all_of(cell.begin(), cell.end(), IsDigit);
    if (j.cell == Cell::value && (outcome.columns.guessed || spilt)) {
        return Misfit(r,
                      column + ", " + before + ", and so a second column of values" +
                          (shape.delimiter == ',' ? " (a decimal comma not in quotes?)" : ""),
                      cell);
    }
    const bool dated = j.cell == Cell::date || j.date.shaped;
    if (dated && !outcome.columns.date && settings.dateColumn != "none" && settings.order == Order::guessed) {
        return Fail(r.line, column + ", " + before + ": " + (j.cell == Cell::date ? "dates" : "laid out as a date") +
                                " where the rows before have none to put them in order by; give --date-column=none "
                                "to keep the file's order (with --newest-first where it runs newest first)");
    }
    h.kind = j.cell == Cell::value ? Kind::values : j.cell == Cell::date ? Kind::dates : Kind::text;
    return true;
}

// The value cell checked against the convention and the unit so far; n's
// digits are left empty where the row is left out.
bool Conversion::Value(const Record& r, std::string_view cell, Number& n)
{
    // A unit this program does not know is read in a column the user named.
    n = NumberOf(cell, TypedOf(r, outcome.columns.value), !outcome.columns.guessed);
    const bool readable = (n.point && canPoint) || (n.comma && canComma);
    const std::string why = readable ? AtOdds(n, cell) : Unreadable(n, cell);
    if (why.empty()) {
        return true;
    }
    n = Number{};
    return Misfit(r, why, cell);
}

// Why a value read in a convention still possible does not fit: past the
// float range, with a unit where most have none or the other way round, in
// another unit; empty where it fits.
std::string Conversion::AtOdds(const Number& n, std::string_view cell) const
{
    // The message is made only where one is needed: most rows fit.
    const auto in = [&]() { return Quoted(cell) + " in " + ColumnName(outcome.shape, outcome.columns.value); };
    normal.clear();
    if (n.typed) {
        normal = n.digits;
    } else {
        Normalize(n.digits, n.point && canPoint ? Mark::point : Mark::comma, normal);
    }
    if (PastFloatRange(normal)) {
        return in() + " is past what a 32-bit float holds (3.4e38), which erosodes reads";
    }
    // Most of the sample's values say whether a value carries a unit: the
    // few that differ do not fit, whichever comes first.
    const bool united = !n.unit.empty();
    const bool most = outcome.shape.columns[outcome.columns.value].united;
    if (united && !most) {
        return in() + " is in " + Quoted(n.unit) + ", where most of its values have no unit";
    }
    if (!united && most) {
        return in() + " has no unit, where most of its values have one";
    }
    if (united && !outcome.unit.empty() && n.unit != outcome.unit) {
        return in() + " is in " + Quoted(n.unit) + ", where " + At(unitLine) + "'s values are in " +
               Quoted(outcome.unit);
    }
    return {};
}

// Why a cell is no value in a convention still possible.
std::string Conversion::Unreadable(const Number& n, std::string_view cell) const
{
    const std::string column = ColumnName(outcome.shape, outcome.columns.value);
    if (!n.point && !n.comma) {
        return Quoted(cell) + " in " + column +
               (LooksLikeAValue(cell) ? " is a number with a unit or a separator this program does not read"
                                      : " is no value");
    }
    const Mark mark = canPoint ? Mark::point : Mark::comma;
    return "cannot read " + Quoted(cell) + " in " + column + " as a number with " + MarkName(mark) +
           (settings.decimal ? std::string(" (--decimal)")
                             : ", which " + At(settledLine) + "'s " + Quoted(settledCell) + " has");
}

bool Conversion::Dated(const Record& r, std::string_view cell, Date& d)
{
    d = DateOf(cell, outcome.shape.columns[*outcome.columns.date].dating);
    if (dates.Fits(d)) {
        return true;
    }
    const std::string column = ColumnName(outcome.shape, *outcome.columns.date);
    std::string what;
    // Dates that start after rows without one: the place is where they start.
    const Column& dated = outcome.shape.columns[*outcome.columns.date];
    const std::size_t first = dated.undatedLine != 0 && dated.undatedLine < dated.dateLine ? dated.undatedLine
                                                                                          : dated.dateLine;
    if (cell.empty() && first > r.line && !settings.skipBadRows) {
        return Fail(first, column + " has its first date on this " + (outcome.shape.sheet ? "row" : "line") +
                               ", after rows without one: give --date-column=none to keep the file's order (with "
                               "--newest-first where it runs newest first), or --skip-bad-rows to leave out the rows "
                               "without a date");
    }
    if (cell.empty()) {
        what = "no date in " + column;
    } else if (d.orders != 0) {
        what = Quoted(cell) + " in " + column + " is a date only with its day and month read otherwise than the "
                                                "dates before it";
    } else {
        what = Quoted(cell) + " in " + column + " is no date" + (d.shaped || !IsUtf8(cell) ? "" : " (a total line?)");
    }
    d = Date{};
    return Misfit(r, what, cell);
}

// The time of day beside the date, added to it.
bool Conversion::Timed(const Record& r, Date& d)
{
    const std::string_view cell = Trim(Field(r, *outcome.columns.time));
    const auto time = ReadTime(cell);
    if (!time) {
        d = Date{};
        return Misfit(r, Quoted(cell) + " in " + ColumnName(outcome.shape, *outcome.columns.time) + " is no time of day",
                      cell);
    }
    for (const DayOrder o : dayOrders) {
        d.moments.at(static_cast<unsigned>(o)) += *time;
    }
    return true;
}

// A row that does not fit the file's shape: left out with --skip-bad-rows,
// else the end of the run; bytes that are not UTF-8 in it call for the
// file's encoding instead.
bool Conversion::Misfit(const Record& r, const std::string& what, std::string_view cell)
{
    if (!IsUtf8(cell)) {
        return Fail(r.line, what + ": it holds bytes that are not UTF-8; " + EncodingAdvice(cell));
    }
    if (!settings.skipBadRows) {
        // The first row, where no header was found, may be one.
        const bool first = rows == 1 && !outcome.shape.header && settings.header == Header::guessed;
        return Fail(r.line, what + ": --skip-bad-rows leaves out such rows" +
                                (first ? ", or --header where this " + std::string(outcome.shape.sheet ? "row" : "line") +
                                             " names the columns"
                                       : ""));
    }
    ++outcome.bad;
    outcome.firstBad = outcome.firstBad == 0 ? r.line : outcome.firstBad;
    return true;
}

// Works as Misfit does, with a setting and counts of its own: true leaves the day out, false ends
// the run.
bool Conversion::Missing(const Record& r, std::string_view cell)
{
    if (settings.skipMissing) {
        ++outcome.missing;
        outcome.firstMissing = outcome.firstMissing == 0 ? r.line : outcome.firstMissing;
        return true;
    }
    const std::string column = ColumnName(outcome.shape, outcome.columns.value);
    return Fail(r.line, cell.empty() ? "no value in " + column + ": --skip-missing leaves out days without one"
                                     : Quoted(cell) + " in " + column +
                                           " marks a day without a value: --skip-missing leaves such days out");
}

void Conversion::Settle(const Number& n, const Record& r, std::string_view cell)
{
    // Taken before the marks are narrowed, so that the line and cell kept are those of the row
    // that closed one. If both are open and a cell reads only with a point, canComma falls and
    // that row is recorded.
    const bool settled = canPoint != canComma;
    canPoint = canPoint && n.point;
    canComma = canComma && n.comma;
    if (!settled && canPoint != canComma) {
        settledLine = r.line;
        settledCell = cell;
    }
    if (n.point && n.comma && !n.same && differentLine == 0) {
        differentLine = r.line;
        differentCell = cell;
    }
    // The first unit met becomes the file's. Rows before it without a unit have already passed and
    // stay.
    if (outcome.unit.empty() && !n.unit.empty()) {
        outcome.unit = n.unit;
        unitLine = r.line;
    }
}

// The setting goes first, then what the rows settled. With both marks still open, one value that
// reads two ways is an error; without such a value outcome.mark stays empty, as the choice changes
// nothing.
bool Conversion::FindMark()
{
    if (settings.decimal) {
        outcome.mark = settings.decimal;
        return true;
    }
    if (canPoint != canComma) {
        outcome.mark = canPoint ? Mark::point : Mark::comma;
        return true;
    }
    if (differentLine != 0) {
        std::string point;
        std::string comma;
        // The cell is read again and put in both forms, so that the message can show the two
        // numbers to choose between.
        const Number n = ReadNumber(differentCell);
        Normalize(n.digits, Mark::point, point);
        Normalize(n.digits, Mark::comma, comma);
        return Fail(differentLine, Quoted(differentCell) + " reads as " + point + " with a decimal point and as " +
                                       comma + " with a decimal comma, and no value in " +
                                       ColumnName(outcome.shape, outcome.columns.value) +
                                       " settles which: give --decimal=. or --decimal=,");
    }
    return true;
}

// The way forward from dates out of order: another column of them, or
// the file's own order.
std::string Conversion::OtherDates() const
{
    const Shape& shape = outcome.shape;
    for (std::size_t c = 0; c < shape.width; ++c) {
        if (c != outcome.columns.value && c != *outcome.columns.date && shape.columns[c].kind == Kind::dates) {
            return ": give --date-column=" + std::to_string(c + 1) + " to put the rows in order by " +
                   ColumnName(shape, c) + ", or --date-column=none to keep the file's order";
        }
    }
    return ": give --date-column=none to keep the file's order (with --newest-first where it runs newest first)";
}

bool Conversion::Finish()
{
    if (outcome.values.Size() == 0) {
        if (rows == 0) {
            return Fail(outcome.shape.headerLine, outcome.shape.header ? "no values: the file holds its header line alone"
                                                         : "no values: the file holds no line");
        }
        return Fail(0, "no values: all " + Count(rows, "row was", "rows were") + " left out");
    }
    if (!FindMark()) {
        return false;
    }
    if (outcome.columns.date) {
        if (!dates.Decide(settings.order, ColumnName(outcome.shape, *outcome.columns.date),
                          outcome.shape.sheet ? "row" : "line", outcome.reversed, failure)) {
            if (failure.what.find("out of order") != std::string::npos) {
                failure.what += OtherDates();
            }
            return false;
        }
        outcome.sharedDays = dates.SharedDays();
        return true;
    }
    outcome.reversed = settings.order == Order::newestFirst;
    return true;
}

bool ValueText(std::string_view kept, Mark mark, std::string& out)
{
    if (!kept.empty() && kept.front() == '=') {
        out.append(kept.substr(1));
        return true;
    }
    return Normalize(kept, mark, out);
}

// The outcome should come in fresh: the counts, the unit and the values are added to and not
// reset. The limit must be set before the run stores its first value. After a failure the outcome
// may be partly filled.
bool Convert(InputFile& input, const Settings& settings, Outcome& outcome, Failure& failure)
{
    outcome.values.Limit(settings.memory);
    return Conversion(input, settings, outcome, failure).Run();
}

}  // namespace csv
