// A sheet's cells one a line, as the workbook layer gives them, for the
// checks of generated workbooks and for measuring the layer alone:
//
//   sheet_dump FILE [SHEET]     row <TAB> column <TAB> type <TAB> text
//   sheet_dump --count FILE     the rows and cells read, nothing else
//
// A repeated row's cells are printed once, its row as 12x3. In text, a tab,
// a line feed and a backslash are written \t, \n and \\. Status 1 with the
// reason on standard error where the workbook cannot be read.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Input.h"
#include "Sheet.h"

namespace {

const char* TypeName(csv::CellType t)
{
    switch (t) {
    case csv::CellType::number:
        return "number";
    case csv::CellType::text:
        return "text";
    case csv::CellType::boolean:
        return "boolean";
    case csv::CellType::date:
        return "date";
    case csv::CellType::error:
        return "error";
    case csv::CellType::empty:
        break;
    }
    return "empty";
}

void Escaped(std::string_view text, std::string& out)
{
    for (const char c : text) {
        if (c == '\t') {
            out += "\\t";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\\') {
            out += "\\\\";
        } else {
            out += c;
        }
    }
}

int Fail(const std::string& why)
{
    std::fprintf(stderr, "sheet_dump: %s\n", why.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    int first = 1;
    const bool count = argc > 1 && std::string_view(argv[1]) == "--count";
    first += count ? 1 : 0;
    if (argc <= first || argc > first + 2) {
        return Fail("usage: sheet_dump [--count] FILE [SHEET]");
    }
    const std::size_t sheet = argc == first + 2 ? std::strtoul(argv[first + 1], nullptr, 10) : 0;
    csv::InputFile in;
    std::string why;
    csv::Workbook book;
    if (!in.Open(argv[first], why) || !book.Open(in, why) || !book.Begin(sheet, why)) {
        return Fail(why);
    }
    csv::SheetRow row;
    std::size_t rows = 0;
    std::size_t cells = 0;
    std::string out;
    for (;;) {
        const csv::Workbook::Result r = book.Next(row, why);
        if (r == csv::Workbook::Result::failed) {
            return Fail(why);
        }
        if (r == csv::Workbook::Result::end) {
            break;
        }
        ++rows;
        cells += row.cells.size();
        if (count) {
            continue;
        }
        std::string number = std::to_string(row.number);
        if (row.repeat != 1) {
            number += "x" + std::to_string(row.repeat);
        }
        for (const csv::SheetCell& c : row.cells) {
            out += number + "\t" + csv::ColumnLetters(c.column) + "\t" + TypeName(c.type) + "\t";
            Escaped(c.text, out);
            out += "\n";
        }
        if (out.size() > 65536) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    if (count) {
        std::printf("%zu rows, %zu cells\n", rows, cells);
    }
    return 0;
}
