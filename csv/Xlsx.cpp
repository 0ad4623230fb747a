// Office Open XML workbooks, transitional and Strict: the package's
// relationships lead to the workbook part, which lists the sheets; the
// shared strings are held, the styles reduced to whether each shows a date,
// and a sheet's XML is read a row at a time.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "SheetParts.h"

namespace csv {

namespace {

using Event = Xml::Event;

constexpr std::string_view mainSpace = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::string_view strictSpace = "http://purl.oclc.org/ooxml/spreadsheetml/main";
constexpr std::string_view relSpace = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr std::string_view strictRelSpace = "http://purl.oclc.org/ooxml/officeDocument/relationships";
constexpr std::string_view packageRelSpace = "http://schemas.openxmlformats.org/package/2006/relationships";

// The shared strings held, and how many: past them a workbook is read from
// its CSV export instead.
constexpr std::size_t sharedTextLimit = std::size_t{8} << 20;
constexpr std::size_t sharedCountLimit = std::size_t{1} << 20;
constexpr std::size_t styleLimit = std::size_t{1} << 20;
constexpr std::size_t mergeLimit = 100000;

bool Main(const Xml& x, std::string_view name)
{
    return x.Name() == name && (x.Uri() == mainSpace || x.Uri() == strictSpace);
}

std::string_view RelId(const Xml& x)
{
    if (const auto id = x.Attribute(relSpace, "id")) {
        return *id;
    }
    return x.Attribute(strictRelSpace, "id").value_or(std::string_view());
}

// The text of the element just started, appended to out; false past most.
bool TextOf(XmlPart& part, std::string& out, std::size_t most, bool& tooLong, std::string& why)
{
    for (;;) {
        const Event e = part.Next(why);
        if (e == Event::failed) {
            return false;
        }
        if (e == Event::text) {
            if (!Append(out, part.X().Text(), most)) {
                tooLong = true;
                return false;
            }
        } else if (e == Event::start) {
            if (!part.Skip(why)) {
                return false;
            }
        } else {
            return true;
        }
    }
}

// A string item's text, plain (t) or in rich-text runs (r/t), its phonetic
// reading (rPh) left out; the element's start was the last event.
bool RichText(XmlPart& part, std::string& out, std::size_t most, bool& tooLong, std::string& why)
{
    for (std::size_t depth = 0;;) {
        const Event e = part.Next(why);
        if (e == Event::failed) {
            return false;
        }
        if (e == Event::start) {
            const Xml& x = part.X();
            if (Main(x, "t")) {
                if (!TextOf(part, out, most, tooLong, why)) {
                    return false;
                }
            } else if (Main(x, "r")) {
                ++depth;
            } else if (!part.Skip(why)) {
                return false;
            }
        } else if (e == Event::end) {
            if (depth == 0) {
                return true;
            }
            --depth;
        } else if (e == Event::done) {
            why = part.Name() + " ends inside a string";
            return false;
        }
    }
}

bool Unsigned(std::string_view s, std::uint64_t& v)
{
    if (s.empty() || s.size() > 18) {
        return false;
    }
    v = 0;
    for (const char c : s) {
        if (c < '0' || c > '9') {
            return false;
        }
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return true;
}

// A cell's reference, B12: its column and row.
bool Reference(std::string_view ref, std::size_t& column, std::uint64_t& row)
{
    std::size_t letters = 0;
    while (letters < ref.size() && ((ref[letters] >= 'A' && ref[letters] <= 'Z') || (ref[letters] >= 'a' && ref[letters] <= 'z'))) {
        ++letters;
    }
    std::size_t digits = letters;
    while (digits < ref.size() && ref[digits] == '$') {
        ++digits;
    }
    return ColumnOfLetters(ref.substr(0, letters), column) && Unsigned(ref.substr(digits), row);
}

// A relationship's target as a part name: relative ones from the source
// part's folder, absolute ones from the package's root, dot segments undone.
std::string Resolve(std::string_view source, std::string_view target)
{
    std::string path;
    if (!target.empty() && target[0] == '/') {
        path = target.substr(1);
    } else {
        const std::size_t slash = source.rfind('/');
        path = std::string(source.substr(0, slash == std::string_view::npos ? 0 : slash + 1)) + std::string(target);
    }
    std::vector<std::string> segments;
    std::size_t from = 0;
    while (from <= path.size()) {
        const std::size_t end = std::min(path.find('/', from), path.size());
        const std::string segment = path.substr(from, end - from);
        if (segment == "..") {
            if (!segments.empty()) {
                segments.pop_back();
            }
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        from = end + 1;
    }
    std::string name;
    for (const std::string& s : segments) {
        name += name.empty() ? "" : "/";
        name += s;
    }
    return name;
}

std::string RelsOf(std::string_view part)
{
    const std::size_t slash = part.rfind('/');
    const std::size_t file = slash == std::string_view::npos ? 0 : slash + 1;
    return std::string(part.substr(0, file)) + "_rels/" + std::string(part.substr(file)) + ".rels";
}

struct Relation {
    std::string id;
    std::string type;    // the last segment of the type's URI: worksheet, styles
    std::string target;  // the part's name
};

// The relationships of the part source; none where it has no .rels part.
bool Relations(const InputFile& in, const Zip& zip, std::string_view source, std::vector<Relation>& out,
               std::string& why)
{
    const std::string rels = source.empty() ? "_rels/.rels" : RelsOf(source);
    if (zip.Find(rels) == nullptr) {
        return true;
    }
    const ZipEntry* entry = FindPart(zip, rels, "the relationships", why);
    if (entry == nullptr) {
        return false;
    }
    XmlPart part(in, *entry);
    for (;;) {
        const Event e = part.Next(why);
        if (e == Event::failed) {
            return false;
        }
        if (e == Event::done) {
            return true;
        }
        const Xml& x = part.X();
        if (e != Event::start || x.Name() != "Relationship" || x.Uri() != packageRelSpace ||
            x.Attribute("", "TargetMode").value_or("") == "External") {
            continue;
        }
        const std::string_view type = x.Attribute("", "Type").value_or("");
        const std::size_t slash = type.rfind('/');
        out.push_back({std::string(x.Attribute("", "Id").value_or("")),
                       std::string(type.substr(slash == std::string_view::npos ? 0 : slash + 1)),
                       Resolve(source, x.Attribute("", "Target").value_or(""))});
        if (out.size() > 100000) {
            why = rels + " holds more relationships than a workbook has";
            return false;
        }
    }
}

enum class SheetKind { worksheet, chart, dialog, macro, other };

struct SheetEntry {
    std::string part;  // empty where its relationship is missing
    SheetKind kind = SheetKind::other;
};

// A merged area: its first cell holds the value, the rest are empty.
struct Merge {
    std::uint64_t top = 0;
    std::uint64_t bottom = 0;
    std::size_t left = 0;
    std::size_t right = 0;
};

struct Shared {
    std::string text;
    std::vector<std::uint32_t> ends;
    std::vector<bool> dateStyles;
    bool from1904 = false;
};

// What a cell's element holds, read before its type is applied.
struct Held {
    std::string type;  // t: n, s, str, inlineStr, b, e, d
    std::uint64_t style = 0;
    bool value = false;  // a v, or an inline string
    bool formula = false;
};

class OfficeSheet : public SheetStream {
public:
    OfficeSheet(const InputFile& in, const ZipEntry& entry, const Shared& s, std::string n, std::vector<Merge> m)
        : part(in, entry), shared(s), name(std::move(n)), merges(std::move(m))
    {
        std::sort(merges.begin(), merges.end(), [](const Merge& a, const Merge& b) { return a.top < b.top; });
    }
    Workbook::Result Next(SheetRow& row, std::string& why) override;

private:
    Workbook::Result Start(SheetRow& row, std::string& why);
    bool Row(SheetRow& row, std::string& why);
    void Merged();
    bool Cell(SheetRow& row, std::string& why);
    bool Contents(Held& held, std::size_t column, std::string& why);
    bool Typed(const Held& held, SheetCell& cell, std::string& why);
    bool Number(const Held& held, SheetCell& cell, std::string& why);
    [[nodiscard]] bool Covered(std::size_t column) const;
    [[nodiscard]] std::string Place(std::size_t column) const
    {
        return CellPlace(name, column, static_cast<std::size_t>(rowNumber));
    }

    XmlPart part;
    const Shared& shared;
    std::string name;
    std::vector<Merge> merges;
    std::size_t nextMerge = 0;
    std::vector<Merge> active;
    bool inData = false;
    bool over = false;
    std::uint64_t rowNumber = 0;
    std::size_t nextColumn = 0;
    std::string value;
};

bool OfficeSheet::Covered(std::size_t column) const
{
    return std::any_of(active.begin(), active.end(), [&](const Merge& m) {
        return column >= m.left && column <= m.right && (column != m.left || rowNumber != m.top);
    });
}

// An element's start: down to sheetData through the worksheet element,
// then its rows; the rest passed over. row where a row with a cell was
// read, end otherwise.
Workbook::Result OfficeSheet::Start(SheetRow& row, std::string& why)
{
    const Xml& x = part.X();
    if (!inData && Main(x, "sheetData")) {
        inData = true;
        return Workbook::Result::end;
    }
    if (!inData && Main(x, "worksheet")) {
        return Workbook::Result::end;
    }
    if (inData && Main(x, "row")) {
        if (!Row(row, why)) {
            return Workbook::Result::failed;
        }
        return row.cells.empty() ? Workbook::Result::end : Workbook::Result::row;
    }
    return part.Skip(why) ? Workbook::Result::end : Workbook::Result::failed;
}

Workbook::Result OfficeSheet::Next(SheetRow& row, std::string& why)
{
    while (!over) {
        const Event e = part.Next(why);
        if (e == Event::failed) {
            return Workbook::Result::failed;
        }
        // What follows the rows is no cell.
        over = e == Event::done || (e == Event::end && inData);
        if (e == Event::start) {
            const Workbook::Result r = Start(row, why);
            if (r != Workbook::Result::end) {
                return r;
            }
        }
    }
    return Workbook::Result::end;
}

// The merged areas the row stands in.
void OfficeSheet::Merged()
{
    while (nextMerge < merges.size() && merges[nextMerge].top <= rowNumber) {
        active.push_back(merges[nextMerge++]);
    }
    active.erase(std::remove_if(active.begin(), active.end(), [&](const Merge& m) { return m.bottom < rowNumber; }),
                 active.end());
}

bool OfficeSheet::Row(SheetRow& row, std::string& why)
{
    std::uint64_t number = rowNumber + 1;
    if (const auto r = part.X().Attribute("", "r")) {
        if (!Unsigned(*r, number) || number == 0) {
            why = "sheet \"" + name + "\": a row numbered \"" + std::string(*r) + "\", which is no row number";
            return false;
        }
    }
    if (number <= rowNumber) {
        why = "sheet \"" + name + "\": row " + std::to_string(number) + " stands after row " +
              std::to_string(rowNumber) + " (" + part.Name() + " is damaged)";
        return false;
    }
    rowNumber = number;
    nextColumn = 0;
    row.number = static_cast<std::size_t>(number);
    row.repeat = 1;
    row.cells.clear();
    Merged();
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
        if (!(Main(part.X(), "c") ? Cell(row, why) : part.Skip(why))) {
            return false;
        }
    }
}

// The cell's children: its value (v, or an inline string's is) into value,
// and whether it has a formula (f).
bool OfficeSheet::Contents(Held& held, std::size_t column, std::string& why)
{
    const Xml& x = part.X();
    value.clear();
    bool tooLong = false;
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
        bool ok = true;
        if (Main(x, "v")) {
            held.value = true;
            ok = TextOf(part, value, longestCell, tooLong, why);
        } else if (Main(x, "is")) {
            held.value = true;
            ok = RichText(part, value, longestCell, tooLong, why);
        } else {
            held.formula = held.formula || Main(x, "f");
            ok = part.Skip(why);
        }
        if (!ok) {
            if (tooLong) {
                why = Place(column) + " holds more than 16 MiB of text, past what a cell may hold here";
            }
            return false;
        }
    }
}

bool OfficeSheet::Cell(SheetRow& row, std::string& why)
{
    // Its attributes in one pass: a sheet has millions of cells.
    std::optional<std::string_view> r;
    std::optional<std::string_view> t;
    std::optional<std::string_view> s;
    for (const XmlAttribute& a : part.X().Attributes()) {
        if (!a.uri.empty()) {
            continue;
        }
        if (a.name == "r") {
            r = a.value;
        } else if (a.name == "t") {
            t = a.value;
        } else if (a.name == "s") {
            s = a.value;
        }
    }
    std::size_t column = nextColumn;
    if (r) {
        std::uint64_t at = 0;
        if (!Reference(*r, column, at) || at != rowNumber) {
            why = "sheet \"" + name + "\", row " + std::to_string(rowNumber) + ": a cell named \"" + std::string(*r) +
                  "\", which is no cell of that row (" + part.Name() + " is damaged)";
            return false;
        }
    }
    if (column < nextColumn || column >= columnCount) {
        why = Place(column) + " stands out of order (" + part.Name() + " is damaged)";
        return false;
    }
    nextColumn = column + 1;
    Held held;
    held.type = t.value_or("n");
    if (s && !Unsigned(*s, held.style)) {
        why = Place(column) + " has a style \"" + std::string(*s) + "\", which is no style number";
        return false;
    }
    if (!Contents(held, column, why)) {
        return false;
    }
    // openpyxl saves a formula with an empty value: no value either, but
    // for a formula's string, which may be empty.
    if (held.formula && (!held.value || (value.empty() && held.type != "str"))) {
        why = Place(column) +
              " holds a formula with no value saved: open the workbook in Excel or LibreOffice and save it again, "
              "which saves each formula's value, then read that copy";
        return false;
    }
    // A merged area's value stands in its first cell alone, as a CSV export
    // of it has it.
    if (Covered(column) || (!held.value && held.type != "inlineStr")) {
        return true;
    }
    SheetCell cell;
    cell.column = column;
    if (!Typed(held, cell, why)) {
        return false;
    }
    if (!cell.text.empty()) {
        row.cells.push_back(std::move(cell));
    }
    return true;
}

// A number, or a date where the cell's style shows one.
bool OfficeSheet::Number(const Held& held, SheetCell& cell, std::string& why)
{
    if (value.empty()) {
        return true;
    }
    double d = 0;
    if (!ReadDouble(value, d)) {
        why = Place(cell.column) + " holds \"" + value + "\" as its number, which is none";
        return false;
    }
    const bool date = held.style < shared.dateStyles.size() && shared.dateStyles[static_cast<std::size_t>(held.style)];
    if (!std::isfinite(d)) {
        cell.type = CellType::error;
        cell.text = "#NUM!";
    } else if (date) {
        cell.type = SerialDate(d, shared.from1904, cell.text) ? CellType::date : CellType::error;
    } else {
        cell.type = CellType::number;
        NumberText(value, d, cell.text);
    }
    return true;
}

// The cell's value by its type.
bool OfficeSheet::Typed(const Held& held, SheetCell& cell, std::string& why)
{
    const std::string& type = held.type;
    if (type == "n") {
        return Number(held, cell, why);
    }
    if (type == "s") {
        std::uint64_t index = 0;
        if (!Unsigned(value, index) || index >= shared.ends.size()) {
            why = Place(cell.column) + " names shared string \"" + value + "\", which the workbook does not hold";
            return false;
        }
        const auto i = static_cast<std::size_t>(index);
        const std::size_t from = i == 0 ? 0 : shared.ends[i - 1];
        cell.type = CellType::text;
        cell.text = shared.text.substr(from, shared.ends[i] - from);
        return true;
    }
    if (type == "str" || type == "inlineStr" || type == "e") {
        cell.type = type == "e" ? CellType::error : CellType::text;
        cell.text = value;
        return true;
    }
    if (type == "b") {
        cell.type = CellType::boolean;
        cell.text = value == "1" || value == "true" ? "TRUE" : "FALSE";
        if (value != "0" && value != "1" && value != "true" && value != "false") {
            why = Place(cell.column) + " holds \"" + value + "\" as a truth value, which is none";
            return false;
        }
        return true;
    }
    if (type == "d") {
        cell.type = CellType::date;
        if (!IsoDate(value, cell.text)) {
            why = Place(cell.column) + " holds \"" + value + "\" as its date, which is none";
            return false;
        }
        return true;
    }
    why = Place(cell.column) + " has a type \"" + type + "\" that no workbook's cell has";
    return false;
}

class OfficeBookImpl : public Book {
public:
    OfficeBookImpl(const InputFile& i, const Zip& z) : in(i), zip(z) {}
    bool Open(std::vector<std::string>& sheets, std::string& why) override;
    std::unique_ptr<SheetStream> Begin(std::size_t sheet, std::string& why) override;

private:
    bool Workbook(const std::string& main, std::vector<std::string>& sheets, std::vector<std::string>& ids,
                  std::string& why);
    bool Strings(const std::string& name, std::string& why);
    bool Styles(const std::string& name, std::string& why);
    bool Merges(const ZipEntry& entry, const std::string& sheet, std::vector<Merge>& out, std::string& why);
    bool Application(std::string& why);

    const InputFile& in;
    const Zip& zip;
    Shared shared;
    std::vector<std::string> names;
    std::vector<SheetEntry> entries;
    bool excel = false;  // saved by Excel, or a writer that does as it does
};

// The main document's part, by the package's relationships; empty, with
// why, where there is none this reads.
std::string MainPart(const InputFile& in, const Zip& zip, std::string& why)
{
    std::vector<Relation> root;
    if (!Relations(in, zip, "", root, why)) {
        return {};
    }
    const auto office = std::find_if(root.begin(), root.end(), [](const Relation& r) { return r.type == "officeDocument"; });
    if (office == root.end()) {
        why = "a ZIP package, but no spreadsheet: _rels/.rels names no main document";
        return {};
    }
    const std::string& main = office->target;
    if (main.empty()) {
        why = "a ZIP package, but no spreadsheet: _rels/.rels names no main document";
    } else if (main.size() > 4 && main.compare(main.size() - 4, 4, ".bin") == 0) {
        why = "an Excel binary workbook (.xlsb), which this does not read: save it in Excel as .xlsx";
        return {};
    }
    return main;
}

SheetKind KindOf(std::string_view type)
{
    if (type == "worksheet") {
        return SheetKind::worksheet;
    }
    if (type == "chartsheet") {
        return SheetKind::chart;
    }
    if (type == "dialogsheet") {
        return SheetKind::dialog;
    }
    return type == "xlMacrosheet" || type == "xlIntlMacrosheet" ? SheetKind::macro : SheetKind::other;
}

bool OfficeBookImpl::Open(std::vector<std::string>& sheets, std::string& why)
{
    const std::string main = MainPart(in, zip, why);
    std::vector<std::string> ids;
    std::vector<Relation> rels;
    if (main.empty() || !Workbook(main, names, ids, why) || !Relations(in, zip, main, rels, why)) {
        return false;
    }
    for (const std::string& id : ids) {
        SheetEntry s;
        const auto r = std::find_if(rels.begin(), rels.end(), [&](const Relation& x) { return x.id == id; });
        if (r != rels.end()) {
            s.part = r->target;
            s.kind = KindOf(r->type);
        }
        entries.push_back(std::move(s));
    }
    for (const Relation& r : rels) {
        if ((r.type == "sharedStrings" && !Strings(r.target, why)) || (r.type == "styles" && !Styles(r.target, why))) {
            return false;
        }
    }
    sheets = names;
    return Application(why);
}

// Whether the package says Excel saved it (docProps/app.xml). Excel clears
// the other cells of an area it merges, and so do the libraries that write
// as it does and say so (openpyxl, XlsxWriter); LibreOffice may keep their
// values, hidden, which the pass over a sheet's merged areas leaves out.
// That pass costs a tenth of the reading, so it is made only where needed.
bool OfficeBookImpl::Application(std::string& why)
{
    const ZipEntry* entry = zip.Find("docProps/app.xml");
    if (entry == nullptr || entry->encrypted) {
        return true;
    }
    XmlPart part(in, *entry);
    bool inside = false;
    std::string name;
    for (;;) {
        const Event e = part.Next(why);
        if (e == Event::failed) {
            return false;
        }
        if (e == Event::done || (inside && e == Event::end)) {
            excel = name == "Microsoft Excel";
            return true;
        }
        if (e == Event::start) {
            inside = part.X().Name() == "Application";
        } else if (e == Event::text && inside && name.size() < 100) {
            name += part.X().Text();
        }
    }
}

// The main part's root: a workbook's, or another Office document's.
bool WorkbookRoot(const Xml& x, const std::string& main, std::string& why)
{
    if (x.Uri().find("wordprocessingml") != std::string_view::npos) {
        why = "a Word document, not a spreadsheet";
        return false;
    }
    if (x.Uri().find("presentationml") != std::string_view::npos) {
        why = "a PowerPoint presentation, not a spreadsheet";
        return false;
    }
    if (!Main(x, "workbook")) {
        why = "an Office package, but no spreadsheet: its main part " + main + " is no workbook";
        return false;
    }
    return true;
}

// The workbook part: its root tells a workbook from another Office
// document; then the date system and the sheets, hidden ones among them, as
// a user may name one, in the order of their tabs.
bool OfficeBookImpl::Workbook(const std::string& main, std::vector<std::string>& sheets, std::vector<std::string>& ids,
                              std::string& why)
{
    const ZipEntry* entry = FindPart(zip, main, "the workbook part", why);
    if (entry == nullptr) {
        return false;
    }
    XmlPart part(in, *entry);
    bool root = true;
    for (;;) {
        const Event e = part.Next(why);
        if (e == Event::failed) {
            return false;
        }
        if (e == Event::done) {
            return true;
        }
        if (e != Event::start) {
            continue;
        }
        const Xml& x = part.X();
        if (root) {
            root = false;
            if (!WorkbookRoot(x, main, why)) {
                return false;
            }
        } else if (Main(x, "workbookPr")) {
            const std::string_view d = x.Attribute("", "date1904").value_or("");
            shared.from1904 = d == "1" || d == "true";
        } else if (Main(x, "sheet")) {
            sheets.emplace_back(x.Attribute("", "name").value_or(""));
            ids.emplace_back(RelId(x));
        }
        if (!root && !Main(x, "workbook") && !Main(x, "sheets") && !part.Skip(why)) {
            return false;
        }
    }
}

bool OfficeBookImpl::Strings(const std::string& name, std::string& why)
{
    const ZipEntry* entry = FindPart(zip, name, "the shared strings", why);
    if (entry == nullptr) {
        return false;
    }
    // Room for all the part may hold, up to the limits, asked for once: a
    // string grown by doubling would hold its old bytes and its new ones
    // at once, near twice the limit. Pages never written cost no memory.
    shared.text.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(entry->size, sharedTextLimit)));
    constexpr std::uint64_t smallestItem = 5;  // <si/>
    shared.ends.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(entry->size / smallestItem, sharedCountLimit)));
    XmlPart part(in, *entry);
    bool tooLong = false;
    for (;;) {
        const Event e = part.Next(why);
        if (e == Event::failed) {
            return false;
        }
        if (e == Event::done) {
            return true;
        }
        if (e != Event::start || !Main(part.X(), "si")) {
            continue;
        }
        if (shared.ends.size() == sharedCountLimit) {
            why = "the workbook holds more than " + std::to_string(sharedCountLimit) + " shared strings (" + name +
                  "), past what this reads: save the sheet as CSV and read that";
            return false;
        }
        if (!RichText(part, shared.text, sharedTextLimit, tooLong, why)) {
            if (tooLong) {
                why = "the workbook's shared strings (" + name +
                      ") hold more than 8 MiB of text, past what this reads: save the sheet as CSV and read that";
            }
            return false;
        }
        shared.ends.push_back(static_cast<std::uint32_t>(shared.text.size()));
    }
}

// Each cell format (cellXfs) reduced to whether its number format shows a
// date: a custom one (numFmts) by its code, a built-in one by its id.
// Down to the first start, the document's root element.
bool Root(XmlPart& part, std::string& why)
{
    for (;;) {
        const Event e = part.Next(why);
        if (e == Event::failed) {
            return false;
        }
        if (e == Event::done) {
            why = part.Name() + " holds no element";
            return false;
        }
        if (e == Event::start) {
            return true;
        }
    }
}

// Each child of the element just started handed to each, which reads it
// whole; false where each or the XML fails.
template <typename F>
bool Children(XmlPart& part, const F& each, std::string& why)
{
    for (;;) {
        const Event e = part.Next(why);
        if (e == Event::failed) {
            return false;
        }
        if (e == Event::end) {
            return true;
        }
        if (e == Event::done) {
            why = part.Name() + " ends inside an element";
            return false;
        }
        if (e == Event::start && !each()) {
            return false;
        }
    }
}

bool OfficeBookImpl::Styles(const std::string& name, std::string& why)
{
    const ZipEntry* entry = FindPart(zip, name, "the styles", why);
    if (entry == nullptr) {
        return false;
    }
    XmlPart part(in, *entry);
    std::vector<std::pair<std::uint64_t, bool>> custom;
    std::vector<std::uint64_t> formats;
    const auto numFmt = [&] {
        std::uint64_t id = 0;
        if (Main(part.X(), "numFmt") && Unsigned(part.X().Attribute("", "numFmtId").value_or(""), id)) {
            custom.emplace_back(id, IsDateCode(part.X().Attribute("", "formatCode").value_or("")));
        }
        return part.Skip(why);
    };
    const auto xf = [&] {
        std::uint64_t id = 0;
        if (Main(part.X(), "xf")) {
            if (formats.size() == styleLimit) {
                why = name + " holds more cell formats than a workbook has";
                return false;
            }
            formats.push_back(Unsigned(part.X().Attribute("", "numFmtId").value_or("0"), id) ? id : 0);
        }
        return part.Skip(why);
    };
    // The styleSheet's numFmts and cellXfs; its dxfs' numFmt elements are
    // differential formats', not the cells'.
    const auto top = [&] {
        if (Main(part.X(), "numFmts")) {
            return Children(part, numFmt, why);
        }
        return Main(part.X(), "cellXfs") ? Children(part, xf, why) : part.Skip(why);
    };
    if (!Root(part, why) || !Children(part, top, why)) {
        return false;
    }
    for (const std::uint64_t f : formats) {
        const auto c = std::find_if(custom.begin(), custom.end(), [&](const auto& p) { return p.first == f; });
        shared.dateStyles.push_back(c != custom.end() ? c->second : f <= UINT32_MAX && IsDateFormat(static_cast<std::uint32_t>(f)));
    }
    return true;
}

// The merged areas of a sheet, which follow its rows in its part: read
// first, on a pass of their own, only where the part names one.
bool OfficeBookImpl::Merges(const ZipEntry& entry, const std::string& sheet, std::vector<Merge>& out, std::string& why)
{
    constexpr std::string_view word = "mergeCell";
    bool found = false;
    {
        ZipReader reader(in, entry);
        std::string bytes;
        std::size_t kept = 0;  // the bytes kept from the last piece, for a word split across two
        for (bool done = false; !done && !found;) {
            bytes.erase(0, bytes.size() - kept);
            if (!reader.Read(bytes, std::size_t{64} << 10, done, why)) {
                return false;
            }
            found = bytes.find(word) != std::string::npos;
            kept = std::min(bytes.size(), word.size() - 1);
        }
    }
    if (!found) {
        return true;
    }
    XmlPart part(in, entry);
    for (;;) {
        const Event e = part.Next(why);
        if (e == Event::failed) {
            return false;
        }
        if (e == Event::done) {
            return true;
        }
        if (e != Event::start || !Main(part.X(), "mergeCell")) {
            continue;
        }
        const std::string_view ref = part.X().Attribute("", "ref").value_or("");
        const std::size_t colon = ref.find(':');
        Merge m;
        if (colon == std::string_view::npos || !Reference(ref.substr(0, colon), m.left, m.top) ||
            !Reference(ref.substr(colon + 1), m.right, m.bottom) || m.right < m.left || m.bottom < m.top) {
            continue;  // no area: nothing hidden by it
        }
        if (out.size() == mergeLimit) {
            why = "sheet \"" + sheet + "\" has more than 100000 merged areas, past what this reads";
            return false;
        }
        out.push_back(m);
    }
}

std::unique_ptr<SheetStream> OfficeBookImpl::Begin(std::size_t sheet, std::string& why)
{
    const std::string& name = names.at(sheet);
    const SheetEntry& s = entries.at(sheet);
    const std::string what = "sheet \"" + name + "\"";
    switch (s.kind) {
    case SheetKind::chart:
        why = what + " is a chart, which holds no cells: choose a worksheet";
        return nullptr;
    case SheetKind::dialog:
        why = what + " is a dialog sheet, which holds no cells: choose a worksheet";
        return nullptr;
    case SheetKind::macro:
        why = what + " is a macro sheet, not a worksheet: choose a worksheet";
        return nullptr;
    case SheetKind::other:
        why = s.part.empty() ? what + " is missing: the workbook names no part for it"
                             : what + " is no worksheet: its part " + s.part + " is of another kind";
        return nullptr;
    case SheetKind::worksheet:
        break;
    }
    const ZipEntry* entry = FindPart(zip, s.part, what, why);
    if (entry == nullptr) {
        return nullptr;
    }
    std::vector<Merge> merges;
    if (!excel && !Merges(*entry, name, merges, why)) {
        return nullptr;
    }
    return std::make_unique<OfficeSheet>(in, *entry, shared, name, std::move(merges));
}

}  // namespace

std::unique_ptr<Book> OfficeBook(const InputFile& in, const Zip& zip)
{
    return std::make_unique<OfficeBookImpl>(in, zip);
}

}  // namespace csv
