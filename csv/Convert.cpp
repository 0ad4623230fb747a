// The one pass over the file: its first lines held as a sample for the
// shape, then each row, the sample's among them, held to it: its width,
// the kind of each of its cells, its value and its date. What the rows
// settle as they go (the decimal mark, the order of day and month, the way
// the dates run, the unit) is kept as it is settled, with the row that
// settled it, for the message that a later row at odds with it gets.

#include "Convert.h"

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

// What a column's cells are held to, row by row.
struct Held {
    std::size_t column = 0;
    Kind kind = Kind::empty;
    Dating dating = Dating::plain;
};

class Conversion {
public:
    Conversion(InputFile& in, const Settings& s, Outcome& o, Failure& f)
        : settings(s), outcome(o), failure(f), input(in), decoder(s.encoding, s.fallback), records(in, decoder),
          splitter(0, true)
    {
    }

    bool Run()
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

private:
    bool Fail(std::size_t line, std::string what)
    {
        failure = {line, std::move(what)};
        return false;
    }
    bool Begin();
    bool BeginText();
    bool BeginSheet();
    bool ChooseSheet(std::size_t& sheet);
    bool SampleSheet(Sample& sample);
    bool ShapeOfSheet();
    void OtherSheets(std::size_t chosen);
    Workbook::Result NextSheetRecord(Record& r, std::string& why);
    bool Columns();
    bool Rows();
    bool SheetRows();
    [[nodiscard]] std::string At(std::size_t line) const;
    bool Row(const Record& r);
    bool Fits(const Record& r);
    bool Shaped(const Record& r);
    bool Day(const Record& r, std::string_view cell, Date& d);
    bool Others(const Record& r);
    bool Whole(const Record& r);
    bool Filled(const Record& r, Held& held, std::string_view cell);
    bool Value(const Record& r, std::string_view cell, Number& n);
    [[nodiscard]] std::string AtOdds(const Number& n, std::string_view cell) const;
    [[nodiscard]] std::string Unreadable(const Number& n, std::string_view cell) const;
    bool Dated(const Record& r, std::string_view cell, Date& d);
    bool Timed(const Record& r, Date& d);
    bool Misfit(const Record& r, const std::string& what, std::string_view cell);
    bool Missing(const Record& r, std::string_view cell);
    void Settle(const Number& n, const Record& r, std::string_view cell);
    bool Finish();
    bool FindMark();
    [[nodiscard]] std::string OtherDates() const;
    [[nodiscard]] std::string WiderRow(std::size_t width) const;
    bool NotText(std::string_view sample);

    const Settings& settings;
    Outcome& outcome;
    Failure& failure;
    InputFile& input;
    Decoder decoder;
    Records records;
    Splitter splitter;
    Chronology dates;
    std::vector<Held> held;  // the columns but those of the value and the date
    bool headerTaken = false;
    std::size_t rows = 0;  // rows of data, those left out among them
    bool canPoint = true;
    bool canComma = true;
    std::size_t settledLine = 0;
    std::string settledCell;
    std::size_t differentLine = 0;
    std::string differentCell;
    std::size_t unitLine = 0;
    // A spreadsheet's: the workbook, its first rows held as the sample, and
    // the row being read, given again while it repeats.
    Workbook book;
    Sample sheetSample;
    SheetRow row;
    std::size_t repeats = 0;
    bool sheetEnded = false;  // the whole sheet is in the sample
};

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

// A spreadsheet: nothing to guess of its text, only its shape.
bool Conversion::BeginSheet()
{
    const char* meaningless = settings.delimiter ? "--delimiter"
                              : settings.decimal ? "--decimal"
                              : settings.encoding != Encoding::automatic ? "--encoding"
                                                                          : nullptr;
    if (meaningless != nullptr) {
        return Fail(0, std::string("the file is a spreadsheet, whose cells stand apart, whose numbers have no decimal "
                                   "mark and whose text is Unicode: leave out ") +
                           meaningless);
    }
    std::string why;
    if ((!input.Seekable() && !input.Spool(why)) || !book.Open(input, why)) {
        return Fail(0, why);
    }
    outcome.kind = book.Kind();
    outcome.shape.sheet = true;
    std::size_t sheet = 0;
    if (!ChooseSheet(sheet)) {
        return false;
    }
    outcome.sheet = book.Sheets()[sheet];
    outcome.sheetNumber = sheet + 1;
    if (!book.Begin(sheet, why)) {
        return Fail(0, why);
    }
    if (!SampleSheet(sheetSample)) {
        return false;
    }
    if (!ShapeOfSheet()) {
        // The first sheet, where it holds no values and another does, is
        // no choice to make in silence.
        const bool none = failure.what.rfind("no values", 0) == 0 || failure.what.rfind("no column holds", 0) == 0;
        if (settings.sheet.empty() && none) {
            OtherSheets(sheet);
        }
        return false;
    }
    return Columns();
}

// The sheet --sheet names, by name (in any case) or number; else the first.
bool Conversion::ChooseSheet(std::size_t& sheet)
{
    const std::vector<std::string>& sheets = book.Sheets();
    if (settings.sheet.empty()) {
        sheet = 0;
        return true;
    }
    for (const bool exact : {true, false}) {
        for (std::size_t i = 0; i < sheets.size(); ++i) {
            if (exact ? sheets[i] == settings.sheet : Folded(sheets[i]) == Folded(settings.sheet)) {
                sheet = i;
                return true;
            }
        }
    }
    const auto number = ReadCount(settings.sheet);
    if (number && *number >= 1 && *number <= sheets.size()) {
        sheet = *number - 1;
        return true;
    }
    std::vector<std::string> names;
    names.reserve(sheets.size());
    for (const std::string& name : sheets) {
        names.push_back(Quoted(name));
    }
    return Fail(0, "no sheet " + Quoted(settings.sheet) + " in the workbook; its sheets are " + Few(names));
}

// The sheet's next row as a record: its cells at their columns, typed as
// stored, its line the sheet's row number; a repeated row given again.
Workbook::Result Conversion::NextSheetRecord(Record& r, std::string& why)
{
    if (repeats == 0) {
        for (;;) {
            const Workbook::Result result = book.Next(row, why);
            if (result != Workbook::Result::row) {
                return result;
            }
            if (row.number + row.repeat - 1 > settings.skip) {
                break;
            }
        }
        // Rows --skip names are passed over, repeats among them.
        const std::size_t skipped = row.number > settings.skip ? 0 : settings.skip + 1 - row.number;
        repeats = row.repeat - skipped;
        row.number += skipped;
        r.fields.clear();
        r.typed.clear();
        for (const SheetCell& cell : row.cells) {
            if (cell.column >= r.fields.size()) {
                r.fields.resize(cell.column + 1);
                r.typed.resize(cell.column + 1, Typed::text);
            }
            r.fields[cell.column] = cell.text;
            r.typed[cell.column] = cell.type == CellType::number ? Typed::number
                                   : cell.type == CellType::date ? Typed::date
                                                                 : Typed::text;
        }
        r.line = row.number;
    } else {
        ++r.line;
    }
    --repeats;
    return Workbook::Result::row;
}

// The sheet's first rows, held as copies, for its shape.
bool Conversion::SampleSheet(Sample& sample)
{
    sample.sheet = true;
    Record r;
    std::string why;
    std::size_t fields = 0;
    while (sample.rows.size() < sampleRows && (fields < sampleFields || sample.rows.size() < 2)) {
        const Workbook::Result result = NextSheetRecord(r, why);
        if (result == Workbook::Result::failed) {
            return Fail(0, why);
        }
        if (result == Workbook::Result::end) {
            sheetEnded = true;
            break;
        }
        fields += r.fields.size();
        if (Width(r) == 0) {
            continue;
        }
        for (std::string_view& f : r.fields) {
            if (!f.empty()) {
                sample.copies.emplace_back(f);
                f = sample.copies.back();
            }
        }
        sample.rows.push_back(r);
    }
    return true;
}

bool Conversion::ShapeOfSheet()
{
    Shape& shape = outcome.shape;
    if (!ShapeOfRows(sheetSample, settings, shape, failure)) {
        return false;
    }
    if (shape.width == 0) {
        return Fail(0, "no values: sheet " + Quoted(outcome.sheet) + " holds no cell" +
                           (settings.skip > 0 ? " past the " + Count(settings.skip, "row", "rows") + " skipped" : ""));
    }
    if (shape.header && shape.rows == 1 && sheetEnded) {
        return Fail(shape.headerLine, "no values: sheet " + Quoted(outcome.sheet) + " holds its header row alone");
    }
    return FindColumns(shape, settings, outcome.columns, failure);
}

// Where the first sheet holds no values, the sheets that do, named with
// the option that reads them, in the failure.
void Conversion::OtherSheets(std::size_t chosen)
{
    const std::vector<std::string>& sheets = book.Sheets();
    const Failure first = failure;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        std::string why;
        if (i == chosen || !book.Begin(i, why)) {
            continue;
        }
        Sample sample;
        Shape shape;
        shape.sheet = true;
        csv::Columns found;
        repeats = 0;
        sheetEnded = false;
        if (SampleSheet(sample) && ShapeOfRows(sample, settings, shape, failure) && shape.width > 0 &&
            FindColumns(shape, settings, found, failure)) {
            std::vector<std::string> names;
            names.reserve(sheets.size());
            for (const std::string& name : sheets) {
                names.push_back(Quoted(name));
            }
            failure = {0, first.what + "; of the workbook's sheets, " + Few(names) + ", sheet " + Quoted(sheets[i]) +
                              " holds values: give --sheet=" + std::to_string(i + 1)};
            return;
        }
    }
    failure = first;
}

// The sample's rows, then the rest of the sheet's, each held to the shape.
bool Conversion::SheetRows()
{
    for (const Record& r : sheetSample.rows) {
        if (!Row(r)) {
            return false;
        }
    }
    if (sheetEnded) {
        return true;
    }
    Record r;
    std::string why;
    for (;;) {
        const Workbook::Result result = NextSheetRecord(r, why);
        if (result == Workbook::Result::end) {
            return true;
        }
        if (result == Workbook::Result::failed) {
            return Fail(0, why);
        }
        if (!Row(r)) {
            return false;
        }
    }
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
    if (!outcome.values.Add(n.digits)) {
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
                                "to keep the file's order");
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
    const std::string column = ColumnName(outcome.shape, outcome.columns.value);
    std::string normal;
    Normalize(n.digits, n.point && canPoint ? Mark::point : Mark::comma, normal);
    if (PastFloatRange(normal)) {
        return Quoted(cell) + " in " + column + " is past what a 32-bit float holds (3.4e38), which erosodes reads";
    }
    // Most of the sample's values say whether a value carries a unit: the
    // few that differ do not fit, whichever comes first.
    const bool united = !n.unit.empty();
    const bool most = outcome.shape.columns[outcome.columns.value].united;
    if (united && !most) {
        return Quoted(cell) + " in " + column + " is in " + Quoted(n.unit) + ", where most of its values have no unit";
    }
    if (!united && most) {
        return Quoted(cell) + " in " + column + " has no unit, where most of its values have one";
    }
    if (united && !outcome.unit.empty() && n.unit != outcome.unit) {
        return Quoted(cell) + " in " + column + " is in " + Quoted(n.unit) + ", where " + At(unitLine) +
               "'s values are in " + Quoted(outcome.unit);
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
                               ", after rows without one: give --date-column=none to keep the file's order, or "
                               "--skip-bad-rows to leave out the rows without a date");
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
    if (outcome.unit.empty() && !n.unit.empty()) {
        outcome.unit = n.unit;
        unitLine = r.line;
    }
}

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
    return ": give --date-column=none to keep the file's order";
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
        if (!dates.Decide(settings.order, ColumnName(outcome.shape, *outcome.columns.date), outcome.reversed,
                          failure)) {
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

}  // namespace

bool Convert(InputFile& input, const Settings& settings, Outcome& outcome, Failure& failure)
{
    outcome.values.Limit(settings.memory);
    return Conversion(input, settings, outcome, failure).Run();
}

}  // namespace csv
