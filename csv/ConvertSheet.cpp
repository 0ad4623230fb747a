// A spreadsheet's rows into the checks a CSV file's go through: the sheet
// chosen, its first rows held as the sample, every row then a record of
// cells at their columns, typed as stored.

#include <algorithm>
#include <string>
#include <vector>

#include "Conversion.h"
#include "Words.h"

namespace csv {

// A spreadsheet: nothing to guess of its text, only its shape.
bool Conversion::BeginSheet()
{
    // --decimal still reads the text cells that hold numbers.
    const char* meaningless = settings.delimiter                            ? "--delimiter"
                              : settings.encoding != Encoding::automatic ? "--encoding"
                                                                          : nullptr;
    if (meaningless != nullptr) {
        return Fail(0, std::string("the file is a spreadsheet, whose cells stand apart and whose text is Unicode: "
                                   "leave out ") +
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
        const bool none = failure.what.rfind("no values", 0) == 0 || failure.what.rfind("no column", 0) == 0;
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
        repeats = 0;
        sheetEnded = false;
        // A sheet with a column of values holds them, whichever is asked for.
        if (SampleSheet(sample) && ShapeOfRows(sample, settings, shape, failure) && shape.width > 0 &&
            std::any_of(shape.columns.begin(), shape.columns.end(),
                        [](const Column& c) { return c.kind == Kind::values; })) {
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

}  // namespace csv
