#pragma once

// One column of a CSV file or a spreadsheet's sheet to the values Adat.txt
// holds, oldest day first, or the reason it cannot be done: never a value
// read in the wrong convention, a day lost or the days in the wrong order
// without a word. The file is read once: its first lines give its shape,
// then every row is held to it, and only the values are kept.

#include <cstddef>
#include <optional>
#include <string>

#include "Input.h"
#include "Settings.h"
#include "Shape.h"
#include "Store.h"

namespace csv {

// The values, and how they were found, for the message that says so.
struct Outcome {
    Store values;                // as the file writes them, Adat.txt's with mark; after = Adat.txt's already
    Shape shape;
    Columns columns;
    std::optional<Mark> mark;    // none where every value reads the same in both conventions
    bool reversed = false;
    std::string unit;            // the values' currency or unit, where they carry one
    Encoding encoding = Encoding::automatic;
    std::string sheet;           // the sheet read, in a spreadsheet
    std::size_t sheetNumber = 0; // from 1
    std::string kind;            // what the file is: "an Excel workbook"; empty for text
    std::size_t firstRow = 0;    // the first and last rows whose values were kept
    std::size_t lastRow = 0;
    std::size_t missing = 0;     // days left out by --skip-missing, and the first's line
    std::size_t firstMissing = 0;
    std::size_t bad = 0;         // rows left out by --skip-bad-rows, and the first's line
    std::size_t firstBad = 0;
    std::size_t sharedDays = 0;  // days on more than one row
};

bool Convert(InputFile& input, const Settings& settings, Outcome& outcome, Failure& failure);

// A value the store keeps as Adat.txt takes it, appended to out: the file's
// text with the mark, or a spreadsheet's stored number as it is.
bool ValueText(std::string_view kept, Mark mark, std::string& out);

}  // namespace csv
