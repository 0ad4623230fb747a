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

// One part of a duration, 09H: its number and unit, past a fraction of a
// second, which rounds up at .5.
bool DurationPart(std::string_view s, std::size_t& p, std::uint64_t& v, char& unit, bool& up)
{
    v = 0;
    const std::size_t start = p;
    while (p < s.size() && s[p] >= '0' && s[p] <= '9' && p - start < 12) {
        v = v * 10 + static_cast<std::uint64_t>(s[p++] - '0');
    }
    if (p == start || p == s.size()) {
        return false;
    }
    if (s[p] == '.') {
        up = p + 1 < s.size() && s[p + 1] >= '5' && s[p + 1] <= '9';
        p = s.find('S', p);
        if (p == std::string_view::npos) {
            return false;
        }
    }
    unit = s[p++];
    return unit == 'H' || unit == 'M' || unit == 'S';
}

// PT09H30M00S as 09:30:00; false where it is no such duration.
bool Duration(std::string_view s, std::string& out)
{
    if (s.size() < 3 || s.substr(0, 2) != "PT") {
        return false;
    }
    std::uint64_t total = 0;
    bool up = false;
    for (std::size_t p = 2; p < s.size();) {
        std::uint64_t v = 0;
        char unit = 0;
        if (!DurationPart(s, p, v, unit, up)) {
            return false;
        }
        total += unit == 'H' ? v * 3600 : unit == 'M' ? v * 60 : v;
    }
    total += up ? 1 : 0;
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

std::string_view Attr(const Xml& x, std::string_view uri, std::string_view name)
{
    return x.Attribute(uri, name).value_or(std::string_view());
}

// What a cell's attributes say of it, kept past its paragraphs, which
// replace them as the reader's last start.
struct Typed {
    std::string type;      // office:value-type
    bool error = false;    // calcext:value-type error: a formula's error
    bool formula = false;
    bool given = false;    // a string's value in office:string-value
    std::string stored;    // the value attribute, for a message
    bool known = true;     // a value type OpenDocument has
};

// The cell's value as its attributes give it; false where the type is
// unknown or the value is none (stored then names it).
bool FromAttributes(const Xml& x, Typed& t, SheetCell& cell)
{
    t.type = Attr(x, officeSpace, "value-type");
    t.error = Attr(x, calcSpace, "value-type") == "error";
    t.formula = x.Attribute(tableSpace, "formula").has_value();
    const std::string& type = t.type;
    if (type == "float" || type == "percentage" || type == "currency") {
        t.stored = Attr(x, officeSpace, "value");
        double d = 0;
        if (!ReadDouble(t.stored, d)) {
            return false;
        }
        cell.type = NumberText(t.stored, d, cell.text) ? CellType::number : CellType::error;
        cell.text = cell.type == CellType::error ? "#NUM!" : cell.text;
        return true;
    }
    if (type == "date") {
        t.stored = Attr(x, officeSpace, "date-value");
        cell.type = CellType::date;
        return IsoDate(t.stored, cell.text);
    }
    if (type == "time") {
        // A time of day or a duration: its text, never a value or a day.
        t.stored = Attr(x, officeSpace, "time-value");
        cell.type = CellType::text;
        t.given = true;
        return Duration(t.stored, cell.text);
    }
    if (type == "boolean") {
        t.stored = Attr(x, officeSpace, "boolean-value");
        cell.type = CellType::boolean;
        cell.text = t.stored == "true" ? "TRUE" : "FALSE";
        return t.stored == "true" || t.stored == "false";
    }
    if (type == "string" || type.empty()) {
        cell.type = t.error ? CellType::error : CellType::text;
        if (const auto v = x.Attribute(officeSpace, "string-value")) {
            cell.text = *v;
            t.given = true;
        }
        return true;
    }
    t.known = false;
    return false;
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
    Workbook::Result Start(SheetRow& row, std::string& why);
    bool Row(SheetRow& row, std::uint64_t repeat, std::string& why);
    bool Cell(SheetRow& row, bool covered, std::string& why);
    bool Paragraphs(std::string& why);
    bool Paragraph(std::string& why);
    bool Inline(std::size_t& inside, std::string& why);
    bool Add(std::string_view more, std::string& why);
    bool Lay(SheetRow& row, SheetCell& cell, std::uint64_t repeat, std::string& why);
    [[nodiscard]] std::string Place(std::size_t at) const
    {
        return CellPlace(name, at, static_cast<std::size_t>(rowNumber));
    }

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
        } else if (!part.Skip(why)) {
            return false;
        }
    }
}

// An element of the table: a row read, a group of rows entered, the rest
// passed over. row where a row with a cell was read, end otherwise.
Workbook::Result OdsSheet::Start(SheetRow& row, std::string& why)
{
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
        return row.cells.empty() ? Workbook::Result::end : Workbook::Result::row;
    }
    if (Is(x, tableSpace, "table-header-rows") || Is(x, tableSpace, "table-rows") ||
        Is(x, tableSpace, "table-row-group")) {
        ++depth;
        return Workbook::Result::end;
    }
    return part.Skip(why) ? Workbook::Result::end : Workbook::Result::failed;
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
        } else if (e == Event::start) {
            const Workbook::Result r = Start(row, why);
            if (r != Workbook::Result::end) {
                return r;
            }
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
        } else if (!part.Skip(why)) {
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
    if (covered) {
        // A merged area's hidden part: empty, whatever it keeps.
        column = static_cast<std::size_t>(std::min<std::uint64_t>(column + repeat, rowLimit));
        return part.Skip(why);
    }
    Typed t;
    SheetCell cell;
    if (!FromAttributes(x, t, cell)) {
        why = !t.known ? Place(column) + " has a value type \"" + t.type + "\" that no spreadsheet's cell has"
                  : Place(column) + " holds \"" + t.stored + "\" as its " + t.type + " value, which is none";
        return false;
    }
    if (!Paragraphs(why)) {
        return false;
    }
    // The paragraphs are a string's text, an error's as it is shown.
    if ((cell.type == CellType::text && !t.given) || (cell.type == CellType::error && t.error && cell.text.empty())) {
        cell.text = text;
    }
    if (t.type.empty() && t.formula && cell.text.empty()) {
        why = Place(column) +
              " holds a formula with no value saved: open the workbook in LibreOffice and save it again, which saves "
              "each formula's value, then read that copy";
        return false;
    }
    return Lay(row, cell, repeat, why);
}

// The cell, repeated: copied as often, where it has content, as far as the
// last column; counted past otherwise.
bool OdsSheet::Lay(SheetRow& row, SheetCell& cell, std::uint64_t repeat, std::string& why)
{
    if (cell.text.empty()) {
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

// The cell's paragraphs into text, joined by line feeds; what else it
// holds (a note, a drawing) passed over.
bool OdsSheet::Paragraphs(std::string& why)
{
    text.clear();
    bool first = true;
    for (;;) {
        const Event e = part.Next(why);
        if (e == Event::failed) {
            return false;
        }
        if (e == Event::end) {
            return true;
        }
        if (e != Event::start) {
            continue;
        }
        if (!Is(part.X(), textSpace, "p")) {
            if (!part.Skip(why)) {
                return false;
            }
            continue;
        }
        if (!first && !Add("\n", why)) {
            return false;
        }
        first = false;
        if (!Paragraph(why)) {
            return false;
        }
    }
}

bool OdsSheet::Add(std::string_view more, std::string& why)
{
    if (!Append(text, more, longestCell)) {
        why = Place(column) + " holds more than 16 MiB of text, past what a cell may hold here";
        return false;
    }
    return true;
}

// An element inside a paragraph, its start the last event: text:s as its
// spaces, a tab and a line break as themselves, a span or a link entered
// (depth counts them), a note and the rest passed over.
bool OdsSheet::Inline(std::size_t& inside, std::string& why)
{
    const Xml& x = part.X();
    if (Is(x, textSpace, "s")) {
        std::uint64_t n = 1;
        if (const auto c = x.Attribute(textSpace, "c")) {
            n = 0;
            for (const char d : *c) {
                n = d >= '0' && d <= '9' ? std::min<std::uint64_t>(n * 10 + static_cast<std::uint64_t>(d - '0'), longestCell + 1)
                                         : n;
            }
        }
        return Add(std::string(static_cast<std::size_t>(n), ' '), why) && part.Skip(why);
    }
    if (Is(x, textSpace, "tab")) {
        return Add("\t", why) && part.Skip(why);
    }
    if (Is(x, textSpace, "line-break")) {
        return Add("\n", why) && part.Skip(why);
    }
    if (x.Uri() == textSpace && x.Name() != "note") {
        ++inside;
        return true;
    }
    return part.Skip(why);
}

// A paragraph's text, its start the last event. Its white space is kept as
// it stands: LibreOffice saves runs of spaces both ways, as text:s and as
// they are.
bool OdsSheet::Paragraph(std::string& why)
{
    for (std::size_t inside = 0;;) {
        const Event e = part.Next(why);
        if (e == Event::failed) {
            return false;
        }
        if (e == Event::end) {
            if (inside == 0) {
                return true;
            }
            --inside;
        } else if (e == Event::text) {
            if (!Add(part.X().Text(), why)) {
                return false;
            }
        } else if (e == Event::start && !Inline(inside, why)) {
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
    bool Mimetype(std::string& why);
    bool Names(std::string& why);

    const InputFile& in;
    const Zip& zip;
    std::vector<std::string> names;
    const ZipEntry* content = nullptr;
};

// The mimetype entry, which names the document's kind.
bool OdsBook::Mimetype(std::string& why)
{
    const ZipEntry* mime = FindPart(zip, "mimetype", "the document's type", why);
    if (mime == nullptr) {
        return false;
    }
    std::string type;
    ZipReader reader(in, *mime);
    for (bool done = false; !done && type.size() <= 200;) {
        if (!reader.Read(type, 256, done, why)) {
            return false;
        }
    }
    if (type == spreadsheetType || type == std::string(spreadsheetType) + "-template") {
        return true;
    }
    constexpr std::string_view family = "application/vnd.oasis.opendocument.";
    why = type.compare(0, family.size(), family) == 0
              ? "an OpenDocument file of another kind (" + type + "), not a spreadsheet"
              : std::string("a ZIP archive, but no spreadsheet: its mimetype entry names none");
    return false;
}

// The tables' names: one pass over the content, each table passed over.
bool OdsBook::Names(std::string& why)
{
    XmlPart part(in, *content);
    bool inside = false;
    for (;;) {
        const Event e = part.Next(why);
        if (e == Event::failed) {
            return false;
        }
        if (e == Event::done || (e == Event::end && inside)) {
            return true;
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
            names.emplace_back(Attr(x, tableSpace, "name"));
        }
        if (!part.Skip(why)) {
            return false;
        }
    }
}

bool OdsBook::Open(std::vector<std::string>& sheets, std::string& why)
{
    if (!Mimetype(why)) {
        return false;
    }
    content = FindPart(zip, "content.xml", "the spreadsheet's content", why);
    if (content == nullptr || !Names(why)) {
        return false;
    }
    sheets = names;
    return true;
}

std::unique_ptr<SheetStream> OdsBook::Begin(std::size_t sheet, std::string& /*why*/)
{
    return std::make_unique<OdsSheet>(in, *content, sheet, names.at(sheet));
}

}  // namespace

std::unique_ptr<Book> OpenDocumentBook(const InputFile& in, const Zip& zip)
{
    return std::make_unique<OdsBook>(in, zip);
}

}  // namespace csv
