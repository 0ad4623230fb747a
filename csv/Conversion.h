#pragma once

// The one pass of Convert, its steps in two files: Convert.cpp reads a
// text's lines and holds every row to the shape, ConvertSheet.cpp reads a
// spreadsheet's rows into the same checks.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "Convert.h"
#include "Dates.h"
#include "Order.h"
#include "Records.h"
#include "Sample.h"
#include "Sheet.h"
#include "Text.h"
#include "Types.h"
#include "Values.h"

namespace csv {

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

    bool Run();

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
    std::string kept;         // the value's text as the store keeps it
    mutable std::string normal;  // and as Adat.txt takes it, for its range
};

}  // namespace csv
