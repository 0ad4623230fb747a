#pragma once

// A spreadsheet's sheets as rows of typed cells: Office Open XML workbooks
// (.xlsx, .xlsm, the Strict variant too) and OpenDocument spreadsheets
// (.ods), read from their ZIP package a row at a time, the sheet streamed,
// never held whole; only the shared strings are kept, within a bound.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Input.h"

namespace csv {

enum class CellType { empty, number, text, boolean, date, error };

struct SheetCell {
    std::size_t column = 0;  // from 0: A is 0
    CellType type = CellType::empty;
    // number: the shortest text that reads back as the stored double (for
    //   a double exactly halfway between two floats, the float it rounds
    //   to), as Adat.txt takes it: 401.25, -0.5, 1e-07;
    // date: ISO 8601, 2024-01-08, or 2024-01-08 09:30:00 where it has a time;
    // text: as stored, runs joined; boolean: TRUE or FALSE;
    // error: as the spreadsheet shows it, #N/A, #DIV/0!.
    std::string text;
};

struct SheetRow {
    std::size_t number = 0;  // the sheet's row number, from 1
    std::size_t repeat = 1;  // OpenDocument's repeated rows: this row this many times
    std::vector<SheetCell> cells;  // in column order, empty cells left out
};

class Workbook {
public:
    Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;
    Workbook(Workbook&&) = delete;
    Workbook& operator=(Workbook&&) = delete;
    ~Workbook();

    // Opens the workbook in in, a ZIP package by its content; false, with
    // why, where it is no workbook this reads.
    bool Open(const InputFile& in, std::string& why);
    // "an Excel workbook" or "an OpenDocument spreadsheet", for messages.
    [[nodiscard]] std::string_view Kind() const;
    // The sheets' names, in the workbook's order.
    [[nodiscard]] const std::vector<std::string>& Sheets() const;

    // Starts reading sheet (from 0).
    bool Begin(std::size_t sheet, std::string& why);
    enum class Result { row, end, failed };
    // The next row of the sheet that holds a cell; failed with why naming
    // the cell (a formula with no value saved, a cell past its limit).
    Result Next(SheetRow& row, std::string& why);

private:
    struct Reading;
    std::unique_ptr<Reading> reading;
};

// A cell's name as the user sees it: column 2, row 12 is "C12"; a column
// alone, "C"; and the column a letter names ("C" is 2), if it is one.
std::string CellName(std::size_t column, std::size_t row);
std::string ColumnLetters(std::size_t column);
bool ColumnOfLetters(std::string_view letters, std::size_t& column);

}  // namespace csv
