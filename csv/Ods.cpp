// OpenDocument spreadsheets: the tables of content.xml, their rows and
// cells read as they come. Repeated rows and cells are counted, never laid
// out: a repeated row is one SheetRow with its count, and a repeated cell
// with content is copied only as far as the last column a sheet may have.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "SheetParts.h"

namespace csv {

namespace {

using Event = Xml::Event;

constexpr std::string_view officeSpace = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr std::string_view tableSpace = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
constexpr std::string_view textSpace = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
constexpr std::string_view calcSpace = "urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0";
constexpr std::string_view spreadsheetType = "application/vnd.oasis.opendocument.spreadsheet";

// Rows past this are no sheet's: a count that passes it is a damaged file.
constexpr std::uint64_t rowLimit = std::uint64_t{1} << 40;

bool Is(const Xml& x, std::string_view uri, std::string_view name)
{
    return x.Name() == name && x.Uri() == uri;
}

bool Skip(XmlPart& part, std::string& why)
{
    for (std::size_t depth = 1; depth > 0;) {
        const Event e = part.Next(why);
        if (e == Event::failed) {
            return false;
        }
        if (e == Event::done) {
            why = part.Name() + " ends inside an element";
            return false;
        }
        depth += e == Event::start ? 1 : 0;
        depth -= e == Event::end ? 1 : 0;
    }
    return true;
}

// A count attribute (number-rows-repeated and the like): 1 where absent.
bool Count(const Xml& x, std::string_view name, std::uint64_t& n)
{
    n = 1;
    const auto v = x.Attribute(tableSpace, name);
    if (!v) {
        return true;
    }
    if (v->empty() || v->size() > 12) {
        return false;
    }
    n = 0;
    for (const char c : *v) {
        if (c < '0' || c > '9') {
            return false;
        }
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return n > 0;
}

// PT09H30M00S as 09:30:00; false where it is no such duration.
bool Duration(std::string_view s, std::string& out)
{
    if (s.size() < 3 || s.substr(0, 2) != "PT") {
        return false;
    }
    std::uint64_t h = 0;
    std::uint64_t m = 0;
    std::uint64_t sec = 0;
    bool up = false;
    std::size_t p = 2;
    while (p < s.size()) {
        std::uint64_t v = 0;
        const std::size_t start = p;
        while (p < s.size() && s[p] >= '0' && s[p] <= '9' && p - start < 12) {
            v = v * 10 + static_cast<std::uint64_t>(s[p++] - '0');
        }
        if (p == start || p == s.size()) {
            return false;
        }
        if (s[p] == '.' && p + 1 < s.size()) {
            up = s[p + 1] >= '5' && s[p + 1] <= '9';
            while (p < s.size() && s[p] != 'S') {
                ++p;
            }
            if (p == s.size()) {
                return false;
            }
        }
        const char unit = s[p++];
        if (unit == 'H') {
            h = v;
        } else if (unit == 'M') {
            m = v;
        } else if (unit == 'S') {
            sec = v;
        } else {
            return false;
        }
    }
    const std::uint64_t total = h * 3600 + m * 60 + sec + (up ? 1 : 0);
    out.clear();
    const std::string hours = std::to_string(total / 3600);
    out += hours.size() < 2 ? "0" + hours : hours;
    for (const std::uint64_t part : {total / 60 % 60, total % 60}) {
        out += ':';
        out += static_cast<char>('0' + part / 10);
        out += static_cast<char>('0' + part % 10);
    }
    return true;
}

class OdsSheet : public SheetStream {
public:
    OdsSheet(const InputFile& in, const ZipEntry& entry, std::size_t i, std::string n)
        : part(in, entry), index(i), name(std::move(n))
    {
    }
    Workbook::Result Next(SheetRow& row, std::string& why) override;

private:
    bool Find(std::string& why);
    bool Row(SheetRow& row, std::uint64_t repeat, std::string& why);
    bool Cell(SheetRow& row, bool covered, std::string& why);
    bool Paragraph(std::string& why);
    bool Add(std::string_view text, std::size_t column, std::string& why);
    std::string Place(std::size_t column) const { return CellPlace(name, column, static_cast<std::size_t>(rowNumber)); }

    XmlPart part;
    std::size_t index;
    std::string name;
    bool found = false;
    bool over = false;
    std::size_t depth = 0;  // within the table: its row groups
    std::uint64_t rowNumber = 1;
    std::size_t column = 0;
    std::string text;
};

// Down to the table's start: the others before it are passed over.
bool OdsSheet::Find(std::string& why)
{
    std::size_t tables = 0;
    bool inside = false;
    for (;;) {
        const Event e = part.Next(why);
        if (e == Event::failed) {
            return false;
        }
        if (e == Event::done) {
            why = part.Name() + " ends before sheet \"" + name + "\"";
            return false;
        }
        if (e != Event::start) {
            continue;
        }
        const Xml& x = part.X();
        if (!inside) {
            inside = Is(x, officeSpace, "spreadsheet");
        } else if (Is(x, tableSpace, "table") && tables++ == index) {
            return true;
        } else if (!Skip(part, why)) {
            return false;
        }
    }
}

Workbook::Result OdsSheet::Next(SheetRow& row, std::string& why)
{
    if (!found) {
        if (!Find(why)) {
            return Workbook::Result::failed;
        }
        found = true;
    }
    while (!over) {
        const Event e = part.Next(why);
        if (e == Event::failed) {
            return Workbook::Result::failed;
        }
        if (e == Event::done) {
            break;
        }
        if (e == Event::end) {
            over = depth == 0;
            depth -= depth == 0 ? 0 : 1;
            continue;
        }
        if (e != Event::start) {
            continue;
        }
        const Xml& x = part.X();
        if (Is(x, tableSpace, "table-row")) {
            std::uint64_t repeat = 1;
            if (!Count(x, "number-rows-repeated", repeat)) {
                why = "sheet \"" + name + "\", row " + std::to_string(rowNumber) + ": a repeat count that is no number";
                return Workbook::Result::failed;
            }
            if (!Row(row, repeat, why)) {
                return Workbook::Result::failed;
            }
            if (!row.cells.empty()) {
                return Workbook::Result::row;
            }
        } else if (Is(x, tableSpace, "table-header-rows") || Is(x, tableSpace, "table-rows") ||
                   Is(x, tableSpace, "table-row-group")) {
            ++depth;
        } else if (!Skip(part, why)) {
            return Workbook::Result::failed;
        }
    }
    over = true;
    return Workbook::Result::end;
}

bool OdsSheet::Row(SheetRow& row, std::uint64_t repeat, std::string& why)
{
    row.number = static_cast<std::size_t>(rowNumber);
    row.cells.clear();
    column = 0;
    for (;;) {
        const Event e = part.Next(why);
        if (e == Event::failed) {
            return false;
        }
        if (e == Event::end) {
            break;
        }
        if (e != Event::start) {
            continue;
        }
        const Xml& x = part.X();
        const bool covered = Is(x, tableSpace, "covered-table-cell");
        if (covered || Is(x, tableSpace, "table-cell")) {
            if (!Cell(row, covered, why)) {
                return false;
            }
        } else if (!Skip(part, why)) {
            return false;
        }
    }
    if (repeat > rowLimit - rowNumber) {
        why = "sheet \"" + name + "\", row " + std::to_string(rowNumber) + " is repeated past any sheet's last row";
        return false;
    }
    row.repeat = static_cast<std::size_t>(repeat);
    rowNumber += repeat;
    return true;
}

bool OdsSheet::Cell(SheetRow& row, bool covered, std::string& why)
{
    const Xml& x = part.X();
    std::uint64_t repeat = 1;
    if (!Count(x, "number-columns-repeated", repeat)) {
        why = Place(column) + " has a repeat count that is no number";
        return false;
    }
    const std::string type(x.Attribute(officeSpace, "value-type").value_or(""));
    const std::string calcType(x.Attribute(calcSpace, "value-type").value_or(""));
    const bool formula = x.Attribute(tableSpace, "formula").has_value();
    std::string attribute;  // the value as the cell's attributes give it
    SheetCell cell;
    cell.column = column;
    bool ok = true;
    bool given = false;  // the string's value in an attribute, not its paragraphs
    if (covered) {
        cell.type = CellType::empty;  // a merged area's hidden part
    } else if (type == "float" || type == "percentage" || type == "currency") {
        double d = 0;
        const std::string_view v = x.Attribute(officeSpace, "value").value_or("");
        ok = ReadDouble(v, d);
        cell.type = NumberText(d, cell.text) ? CellType::number : CellType::error;
        cell.text = cell.type == CellType::error ? "#NUM!" : cell.text;
        attribute = v;
    } else if (type == "date") {
        attribute = x.Attribute(officeSpace, "date-value").value_or("");
        ok = IsoDate(attribute, cell.text);
        cell.type = CellType::date;
    } else if (type == "time") {
        attribute = x.Attribute(officeSpace, "time-value").value_or("");
        ok = Duration(attribute, cell.text);
        cell.type = CellType::text;
    } else if (type == "boolean") {
        attribute = x.Attribute(officeSpace, "boolean-value").value_or("");
        ok = attribute == "true" || attribute == "false";
        cell.type = CellType::boolean;
        cell.text = attribute == "true" ? "TRUE" : "FALSE";
    } else if (type == "string" || type.empty()) {
        cell.type = calcType == "error" ? CellType::error : CellType::text;
        if (const auto s = x.Attribute(officeSpace, "string-value")) {
            cell.text = *s;
            given = true;
        }
    } else {
        why = Place(column) + " has a value type \"" + type + "\" that no spreadsheet's cell has";
        return false;
    }
    if (!ok) {
        why = Place(column) + " holds \"" + attribute + "\" as its " + type + " value, which is none";
        return false;
    }
    // The paragraphs: the text of a string, or of a cell with no value type.
    text.clear();
    bool paragraphs = false;
    for (;;) {
        const Event e = part.Next(why);
        if (e == Event::failed) {
            return false;
        }
        if (e == Event::end) {
            break;
        }
        if (e != Event::start) {
            continue;
        }
        if (Is(x, textSpace, "p")) {
            if (paragraphs) {
                text += '\n';
            }
            paragraphs = true;
            if (!Paragraph(why)) {
                return false;
            }
        } else if (!Skip(part, why)) {
            return false;
        }
    }
    // What follows the paragraphs, the cell's attributes are gone.
    if (!covered && cell.type == CellType::text && type != "time" && !given) {
        cell.text = text;
    }
    if (cell.type == CellType::error && calcType == "error" && cell.text.empty()) {
        cell.text = text;
    }
    if (!covered && type.empty() && formula && cell.text.empty()) {
        why = Place(column) +
              " holds a formula with no value saved: open the workbook in LibreOffice and save it again, which saves "
              "each formula's value, then read that copy";
        return false;
    }
    if (covered || cell.text.empty()) {
        column = static_cast<std::size_t>(std::min<std::uint64_t>(column + repeat, rowLimit));
        return true;
    }
    if (repeat > columnCount || column + repeat > columnCount) {
        why = Place(column) + " is repeated past column " + ColumnLetters(columnCount - 1) +
              ", the last a sheet may have";
        return false;
    }
    for (std::uint64_t i = 0; i < repeat; ++i) {
        cell.column = column++;
        row.cells.push_back(cell);
    }
    return true;
}

bool OdsSheet::Add(std::string_view more, std::size_t at, std::string& why)
{
    if (text.size() + more.size() > longestCell) {
        why = Place(at) + " holds more than 16 MiB of text, past what a cell may hold here";
        return false;
    }
    text += more;
    return true;
}

// A paragraph's text, its start the last event: spans and links read
// through, text:s as its spaces, a tab and a line break as themselves,
// notes left out. Its white space is kept as it stands: LibreOffice saves
// runs of spaces both ways, as text:s and as they are.
bool OdsSheet::Paragraph(std::string& why)
{
    for (std::size_t depth = 0;;) {
        const Event e = part.Next(why);
        if (e == Event::failed) {
            return false;
        }
        if (e == Event::end) {
            if (depth == 0) {
                return true;
            }
            --depth;
            continue;
        }
        const Xml& x = part.X();
        if (e == Event::text) {
            if (!Add(x.Text(), column, why)) {
                return false;
            }
            continue;
        }
        if (e != Event::start) {
            continue;
        }
        bool ok = true;
        if (Is(x, textSpace, "s")) {
            std::uint64_t n = 1;
            if (const auto c = x.Attribute(textSpace, "c")) {
                n = 0;
                for (const char d : *c) {
                    n = d >= '0' && d <= '9' ? std::min<std::uint64_t>(n * 10 + static_cast<std::uint64_t>(d - '0'), longestCell + 1) : n;
                }
            }
            ok = Add(std::string(static_cast<std::size_t>(std::min<std::uint64_t>(n, longestCell + 1)), ' '), column, why) &&
                 Skip(part, why);
        } else if (Is(x, textSpace, "tab")) {
            ok = Add("\t", column, why) && Skip(part, why);
        } else if (Is(x, textSpace, "line-break")) {
            ok = Add("\n", column, why) && Skip(part, why);
        } else if (x.Uri() == textSpace && x.Name() != "note") {
            ++depth;  // a span, a link: their text is the paragraph's
        } else {
            ok = Skip(part, why);
        }
        if (!ok) {
            return false;
        }
    }
}

class OdsBook : public Book {
public:
    OdsBook(const InputFile& i, const Zip& z) : in(i), zip(z) {}
    bool Open(std::vector<std::string>& sheets, std::string& why) override;
    std::unique_ptr<SheetStream> Begin(std::size_t sheet, std::string& why) override;

private:
    const InputFile& in;
    const Zip& zip;
    std::vector<std::string> names;
    const ZipEntry* content = nullptr;
};

bool OdsBook::Open(std::vector<std::string>& sheets, std::string& why)
{
    const ZipEntry* mime = FindPart(zip, "mimetype", "the document's type", why);
    if (mime == nullptr) {
        return false;
    }
    std::string type;
    ZipReader reader(in, *mime);
    for (bool done = false; !done;) {
        if (!reader.Read(type, 256, done, why)) {
            return false;
        }
        if (type.size() > 200) {
            break;
        }
    }
    if (type != spreadsheetType && type != std::string(spreadsheetType) + "-template") {
        constexpr std::string_view family = "application/vnd.oasis.opendocument.";
        why = type.compare(0, family.size(), family) == 0
                  ? "an OpenDocument file of another kind (" + type + "), not a spreadsheet"
                  : std::string("a ZIP archive, but no spreadsheet: its mimetype entry names none");
        return false;
    }
    content = FindPart(zip, "content.xml", "the spreadsheet's content", why);
    if (content == nullptr) {
        return false;
    }
    // The tables' names: one pass over the content, each table passed over.
    XmlPart part(in, *content);
    bool inside = false;
    for (;;) {
        const Event e = part.Next(why);
        if (e == Event::failed) {
            return false;
        }
        if (e == Event::done || (e == Event::end && inside)) {
            break;
        }
        if (e != Event::start) {
            continue;
        }
        const Xml& x = part.X();
        if (!inside) {
            inside = Is(x, officeSpace, "spreadsheet");
            continue;
        }
        if (Is(x, tableSpace, "table")) {
            names.emplace_back(x.Attribute(tableSpace, "name").value_or(""));
        }
        if (!Skip(part, why)) {
            return false;
        }
    }
    sheets = names;
    return true;
}

std::unique_ptr<SheetStream> OdsBook::Begin(std::size_t sheet, std::string& why)
{
    (void)why;
    return std::make_unique<OdsSheet>(in, *content, sheet, names.at(sheet));
}

}  // namespace

std::unique_ptr<Book> OpenDocumentBook(const InputFile& in, const Zip& zip)
{
    return std::make_unique<OdsBook>(in, zip);
}

}  // namespace csv
