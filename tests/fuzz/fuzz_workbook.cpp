// Reads arbitrary bytes as a spreadsheet, every row of every sheet, and
// stops where a number cell's text is no plain decimal or a date cell's no
// ISO 8601 date or time. An input that starts as a ZIP file is the file
// itself; any other is its parts, parted by NUL bytes, packed stored into
// a workbook here: deflated bytes mutate into nothing a reader gets past,
// the XML of the parts into everything the workbook's layer must refuse.
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Input.h"
#include "Sheet.h"

namespace {

// The parts in the order the input gives them: an Office workbook's, or
// an OpenDocument spreadsheet's where the first part is its mimetype.
constexpr std::string_view odsType = "application/vnd.oasis.opendocument.spreadsheet";
constexpr std::array<std::string_view, 7> officeParts{
    "[Content_Types].xml",      "_rels/.rels",          "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
    "xl/worksheets/sheet1.xml", "xl/sharedStrings.xml", "xl/styles.xml"};
constexpr std::array<std::string_view, 2> odsParts{"mimetype", "content.xml"};

void Put(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xFFU);
    }
}

// A ZIP file of stored entries.
std::string Stored(std::span<const std::string_view> names, const std::vector<std::string_view>& parts)
{
    std::string file;
    std::string directory;
    for (std::size_t i = 0; i < parts.size() && i < names.size(); ++i) {
        const std::string_view name = names[i];
        const std::string_view data = parts[i];
        const auto crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
        const auto offset = static_cast<std::uint32_t>(file.size());
        const auto size = static_cast<std::uint32_t>(data.size());
        const auto length = static_cast<std::uint32_t>(name.size());
        Put(file, 0x04034b50, 4);
        Put(file, 20, 2);
        Put(file, 0, 2);  // flags
        Put(file, 0, 2);  // stored
        Put(file, 0, 4);  // time and date
        Put(file, crc, 4);
        Put(file, size, 4);
        Put(file, size, 4);
        Put(file, length, 2);
        Put(file, 0, 2);
        file += name;
        file += data;
        Put(directory, 0x02014b50, 4);
        Put(directory, 20, 2);
        Put(directory, 20, 2);
        Put(directory, 0, 2);
        Put(directory, 0, 2);
        Put(directory, 0, 4);
        Put(directory, crc, 4);
        Put(directory, size, 4);
        Put(directory, size, 4);
        Put(directory, length, 2);
        Put(directory, 0, 2);  // extra
        Put(directory, 0, 2);  // comment
        Put(directory, 0, 2);  // disk
        Put(directory, 0, 2);  // internal attributes
        Put(directory, 0, 4);  // external attributes
        Put(directory, offset, 4);
        directory += name;
    }
    const auto entries = static_cast<std::uint32_t>(std::min(parts.size(), names.size()));
    const auto at = static_cast<std::uint32_t>(file.size());
    file += directory;
    Put(file, 0x06054b50, 4);
    Put(file, 0, 2);
    Put(file, 0, 2);
    Put(file, entries, 2);
    Put(file, entries, 2);
    Put(file, static_cast<std::uint32_t>(directory.size()), 4);
    Put(file, at, 4);
    Put(file, 0, 2);
    return file;
}

std::string Package(std::string_view input)
{
    if (input.starts_with("PK")) {
        return std::string(input);
    }
    std::vector<std::string_view> parts;
    for (std::size_t from = 0;;) {
        const std::size_t nul = input.find('\0', from);
        parts.push_back(input.substr(from, nul == std::string_view::npos ? std::string_view::npos : nul - from));
        if (nul == std::string_view::npos) {
            break;
        }
        from = nul + 1;
    }
    return Stored(parts.front() == odsType ? std::span<const std::string_view>(odsParts) : officeParts, parts);
}

bool Digits(std::string_view s, std::size_t& p)
{
    const std::size_t from = p;
    while (p < s.size() && s[p] >= '0' && s[p] <= '9') {
        ++p;
    }
    return p > from;
}

// What Adat.txt takes: -12.5, 3, 1e-07, 1.5e+300.
bool PlainNumber(std::string_view s)
{
    std::size_t p = s.starts_with('-') ? 1 : 0;
    if (!Digits(s, p)) {
        return false;
    }
    if (p < s.size() && s[p] == '.' && (++p, !Digits(s, p))) {
        return false;
    }
    if (p < s.size() && s[p] == 'e') {
        ++p;
        p += p < s.size() && (s[p] == '-' || s[p] == '+') ? 1 : 0;
        if (!Digits(s, p)) {
            return false;
        }
    }
    return p == s.size();
}

// Two digits from p, at most most.
bool Field(std::string_view s, std::size_t p, unsigned most, unsigned least = 0)
{
    if (p + 2 > s.size() || s[p] < '0' || s[p] > '9' || s[p + 1] < '0' || s[p + 1] > '9') {
        return false;
    }
    const auto v = static_cast<unsigned>((s[p] - '0') * 10 + (s[p + 1] - '0'));
    return v >= least && v <= most;
}

bool IsoTime(std::string_view s)
{
    return s.size() == 8 && Field(s, 0, 23) && s[2] == ':' && Field(s, 3, 59) && s[5] == ':' && Field(s, 6, 59);
}

// 2024-01-08, 2024-01-08 09:30:00, or a time alone, 09:30:00: a day that is.
bool IsoDateOrTime(std::string_view s)
{
    if (IsoTime(s)) {
        return true;
    }
    if (s.size() != 10 && (s.size() != 19 || s[10] != ' ' || !IsoTime(s.substr(11)))) {
        return false;
    }
    std::size_t p = 0;
    if (!Digits(s, p) || p != 4 || s[4] != '-' || !Field(s, 5, 12, 1) || s[7] != '-' || !Field(s, 8, 31, 1)) {
        return false;
    }
    const unsigned year = static_cast<unsigned>(std::stoul(std::string(s.substr(0, 4))));
    const unsigned month = static_cast<unsigned>(std::stoul(std::string(s.substr(5, 2))));
    const unsigned day = static_cast<unsigned>(std::stoul(std::string(s.substr(8, 2))));
    static constexpr unsigned lengths[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= lengths[month - 1] && (month != 2 || day != 29 || leap);
}

[[noreturn]] void Wrong(const char* what, std::size_t sheet, const csv::SheetRow& row, const csv::SheetCell& cell)
{
    std::fprintf(stderr, "sheet %zu, cell %s: %s \"%s\"\n", sheet + 1, csv::CellName(cell.column, row.number).c_str(),
                 what, cell.text.c_str());
    std::abort();
}

void ReadAll(csv::Workbook& book)
{
    for (std::size_t sheet = 0; sheet < book.Sheets().size(); ++sheet) {
        std::string why;
        if (!book.Begin(sheet, why)) {
            continue;
        }
        csv::SheetRow row;
        while (book.Next(row, why) == csv::Workbook::Result::row) {
            std::size_t last = 0;
            for (std::size_t i = 0; i < row.cells.size(); ++i) {
                const csv::SheetCell& cell = row.cells[i];
                if (i > 0 && cell.column <= last) {
                    Wrong("a cell out of column order", sheet, row, cell);
                }
                last = cell.column;
                if (cell.type == csv::CellType::number && !PlainNumber(cell.text)) {
                    Wrong("a number cell that is no plain decimal number", sheet, row, cell);
                }
                if (cell.type == csv::CellType::date && !IsoDateOrTime(cell.text)) {
                    Wrong("a date cell that is no ISO 8601 date", sheet, row, cell);
                }
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes = Package(std::string_view(reinterpret_cast<const char*>(data), size));
    // The workbook is read from a file, as erosodes-csv reads it.
    char name[] = "/tmp/fuzz_workbook.XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        std::perror("fuzz_workbook: the temporary file");
        std::abort();
    }
    close(fd);
    {
        csv::InputFile in;
        csv::Workbook book;
        std::string why;
        if (in.Open(name, why) && book.Open(in, why)) {
            ReadAll(book);
        }
    }
    unlink(name);
    return 0;
}
