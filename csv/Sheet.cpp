// The workbook: its package opened, its format told by what the package
// holds, a sheet chosen and its rows handed out; and the names of cells.

#include "Sheet.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "SheetParts.h"

namespace csv {

namespace {

// Inflated bytes fed to the XML reader at a time: large enough that a
// call costs little, small enough that they are still in the cache when
// the reader copies and parses them (a quarter of a megabyte took a
// tenth longer on a large sheet).
constexpr std::size_t pieceSize = std::size_t{64} << 10;

}  // namespace

XmlPart::XmlPart(const InputFile& in, const ZipEntry& entry) : reader(in, entry), name(entry.name) {}

Xml::Event XmlPart::Next(std::string& why)
{
    for (;;) {
        const Xml::Event e = xml.Next();
        if (e == Xml::Event::failed) {
            why = name + ", line " + std::to_string(xml.Line()) + ": " + xml.Fault();
            return e;
        }
        if (e != Xml::Event::more) {
            return e;
        }
        if (done) {
            why = name + " ends inside its XML";
            return Xml::Event::failed;
        }
        bytes.clear();
        while (bytes.empty() && !done) {
            if (!reader.Read(bytes, pieceSize, done, why)) {
                return Xml::Event::failed;
            }
        }
        xml.Feed(bytes, done);
    }
}

bool XmlPart::Skip(std::string& why)
{
    for (std::size_t depth = 1; depth > 0;) {
        const Xml::Event e = Next(why);
        if (e == Xml::Event::failed) {
            return false;
        }
        if (e == Xml::Event::done) {
            why = name + " ends inside an element";
            return false;
        }
        depth += e == Xml::Event::start ? 1 : 0;
        depth -= e == Xml::Event::end ? 1 : 0;
    }
    return true;
}

const ZipEntry* FindPart(const Zip& zip, std::string_view name, std::string_view what, std::string& why)
{
    const ZipEntry* e = zip.Find(name);
    if (e == nullptr) {
        why = std::string(what) + " is missing: the package has no part " + std::string(name);
        return nullptr;
    }
    if (e->encrypted) {
        why = std::string(what) + " (" + std::string(name) +
              ") is encrypted: open the workbook, save it without a password, and read that copy";
        return nullptr;
    }
    return e;
}

std::string CellPlace(std::string_view sheet, std::size_t column, std::size_t row)
{
    return "sheet \"" + std::string(sheet) + "\", cell " + CellName(column, row);
}

struct Workbook::Reading {
    Zip zip;
    std::string_view kind;
    std::vector<std::string> sheets;
    std::unique_ptr<Book> book;
    std::unique_ptr<SheetStream> sheet;
};

Workbook::Workbook() = default;
Workbook::~Workbook() = default;

bool Workbook::Open(const InputFile& in, std::string& why)
{
    reading = std::make_unique<Reading>();
    Reading& r = *reading;
    if (!r.zip.Open(in, why)) {
        return false;
    }
    // The OpenDocument package names its kind in its first entry; an
    // Office one has its relationships at the root.
    if (r.zip.Find("mimetype") != nullptr && r.zip.Find("_rels/.rels") == nullptr) {
        r.book = OpenDocumentBook(in, r.zip);
        r.kind = "an OpenDocument spreadsheet";
    } else if (r.zip.Find("_rels/.rels") != nullptr) {
        r.book = OfficeBook(in, r.zip);
        r.kind = "an Excel workbook";
    } else {
        why = "a ZIP archive, but no spreadsheet: it holds neither an Excel workbook's parts nor an OpenDocument "
              "spreadsheet's";
        return false;
    }
    if (!r.book->Open(r.sheets, why)) {
        return false;
    }
    if (r.sheets.empty()) {
        why = std::string(r.kind) + " with no sheet";
        return false;
    }
    return true;
}

std::string_view Workbook::Kind() const
{
    return reading ? reading->kind : std::string_view();
}

const std::vector<std::string>& Workbook::Sheets() const
{
    static const std::vector<std::string> none;
    return reading ? reading->sheets : none;
}

bool Workbook::Begin(std::size_t sheet, std::string& why)
{
    if (!reading || !reading->book || sheet >= reading->sheets.size()) {
        why = "no such sheet";
        return false;
    }
    reading->sheet = reading->book->Begin(sheet, why);
    return reading->sheet != nullptr;
}

Workbook::Result Workbook::Next(SheetRow& row, std::string& why)
{
    if (!reading || !reading->sheet) {
        why = "no sheet begun";
        return Result::failed;
    }
    const Result r = reading->sheet->Next(row, why);
    if (r != Result::row) {
        reading->sheet.reset();
    }
    return r;
}

std::string ColumnLetters(std::size_t column)
{
    // Bijective base 26: A to Z, then AA.
    std::string s;
    std::size_t n = column + 1;
    while (n > 0) {
        --n;
        s.insert(s.begin(), static_cast<char>('A' + n % 26));
        n /= 26;
    }
    return s;
}

std::string CellName(std::size_t column, std::size_t row)
{
    return ColumnLetters(column) + std::to_string(row);
}

bool ColumnOfLetters(std::string_view letters, std::size_t& column)
{
    if (letters.empty() || letters.size() > 3) {
        return false;
    }
    std::size_t n = 0;
    for (const char c : letters) {
        const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        if (upper < 'A' || upper > 'Z') {
            return false;
        }
        n = n * 26 + static_cast<std::size_t>(upper - 'A' + 1);
    }
    if (n > columnCount) {
        return false;
    }
    column = n - 1;
    return true;
}

}  // namespace csv
