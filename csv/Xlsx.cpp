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

// Past the element whose start was the last event, its children and all.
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

// The text of the element just started, appended to out; false past most.
bool TextOf(XmlPart& part, std::string& out, std::size_t most, bool& tooLong, std::string& why)
{
    for (;;) {
        const Event e = part.Next(why);
        if (e == Event::failed) {
            return false;
        }
        if (e == Event::text) {
            const std::string_view t = part.X().Text();
            if (out.size() + t.size() > most) {
                tooLong = true;
                return false;
            }
            out += t;
        } else if (e == Event::start) {
            if (!Skip(part, why)) {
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
            } else if (!Skip(part, why)) {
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

class OfficeSheet : public SheetStream {
public:
    OfficeSheet(const InputFile& in, const ZipEntry& entry, const Shared& s, std::string n, std::vector<Merge> m)
        : part(in, entry), shared(s), name(std::move(n)), merges(std::move(m))
    {
        std::sort(merges.begin(), merges.end(), [](const Merge& a, const Merge& b) { return a.top < b.top; });
    }
    Workbook::Result Next(SheetRow& row, std::string& why) override;

private:
    bool Row(SheetRow& row, std::string& why);
    bool Cell(SheetRow& row, std::string& why);
    bool Covered(std::size_t column) const;
    std::string Place(std::size_t column) const { return CellPlace(name, column, static_cast<std::size_t>(rowNumber)); }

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

Workbook::Result OfficeSheet::Next(SheetRow& row, std::string& why)
{
    while (!over) {
        const Event e = part.Next(why);
        if (e == Event::failed) {
            return Workbook::Result::failed;
        }
        if (e == Event::done) {
            over = true;
        } else if (e == Event::start) {
            if (!inData) {
                // Down to sheetData, through the worksheet element.
                if (Main(part.X(), "sheetData")) {
                    inData = true;
                } else if (!Main(part.X(), "worksheet") && !Skip(part, why)) {
                    return Workbook::Result::failed;
                }
            } else if (Main(part.X(), "row")) {
                if (!Row(row, why)) {
                    return Workbook::Result::failed;
                }
                if (!row.cells.empty()) {
                    return Workbook::Result::row;
                }
            } else if (!Skip(part, why)) {
                return Workbook::Result::failed;
            }
        } else if (e == Event::end && inData) {
            over = true;  // what follows the rows is no cell
        }
    }
    return Workbook::Result::end;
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
    while (nextMerge < merges.size() && merges[nextMerge].top <= rowNumber) {
        active.push_back(merges[nextMerge++]);
    }
    active.erase(std::remove_if(active.begin(), active.end(), [&](const Merge& m) { return m.bottom < rowNumber; }),
                 active.end());
    for (;;) {
        const Event e = part.Next(why);
        if (e == Event::failed) {
            return false;
        }
        if (e == Event::end) {
            return true;
        }
        if (e == Event::start) {
            if (Main(part.X(), "c")) {
                if (!Cell(row, why)) {
                    return false;
                }
            } else if (!Skip(part, why)) {
                return false;
            }
        }
    }
}

bool OfficeSheet::Cell(SheetRow& row, std::string& why)
{
    const Xml& x = part.X();
    std::size_t column = nextColumn;
    if (const auto r = x.Attribute("", "r")) {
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
    const std::string type(x.Attribute("", "t").value_or("n"));
    std::uint64_t style = 0;
    if (const auto s = x.Attribute("", "s"); s && !Unsigned(*s, style)) {
        why = Place(column) + " has a style \"" + std::string(*s) + "\", which is no style number";
        return false;
    }
    value.clear();
    bool hasValue = false;
    bool formula = false;
    bool tooLong = false;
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
        bool ok = true;
        if (Main(x, "v")) {
            hasValue = true;
            ok = TextOf(part, value, longestCell, tooLong, why);
        } else if (Main(x, "is")) {
            hasValue = true;
            ok = RichText(part, value, longestCell, tooLong, why);
        } else {
            formula = formula || Main(x, "f");
            ok = Skip(part, why);
        }
        if (!ok) {
            if (tooLong) {
                why = Place(column) + " holds more than 16 MiB of text, past what a cell may hold here";
            }
            return false;
        }
    }
    // openpyxl saves a formula with an empty value: no value either, but
    // for a formula's string, which may be empty.
    if (formula && (!hasValue || (value.empty() && type != "str"))) {
        why = Place(column) +
              " holds a formula with no value saved: open the workbook in Excel or LibreOffice and save it again, "
              "which saves each formula's value, then read that copy";
        return false;
    }
    if (Covered(column) || (!hasValue && type != "inlineStr")) {
        return true;
    }
    SheetCell cell;
    cell.column = column;
    if (type == "n") {
        if (value.empty()) {
            return true;
        }
        double d = 0;
        if (!ReadDouble(value, d)) {
            why = Place(column) + " holds \"" + value + "\" as its number, which is none";
            return false;
        }
        const bool date = style < shared.dateStyles.size() && shared.dateStyles[static_cast<std::size_t>(style)];
        // A date's number is never written: its text is the date's.
        if (!std::isfinite(d) || (!date && !NumberText(d, cell.text))) {
            cell.type = CellType::error;
            cell.text = "#NUM!";
        } else if (date) {
            cell.type = SerialDate(d, shared.from1904, cell.text) ? CellType::date : CellType::error;
        } else {
            cell.type = CellType::number;
        }
    } else if (type == "s") {
        std::uint64_t index = 0;
        if (!Unsigned(value, index) || index >= shared.ends.size()) {
            why = Place(column) + " names shared string \"" + value + "\", which the workbook does not hold";
            return false;
        }
        const auto i = static_cast<std::size_t>(index);
        const std::size_t from = i == 0 ? 0 : shared.ends[i - 1];
        cell.type = CellType::text;
        cell.text = shared.text.substr(from, shared.ends[i] - from);
    } else if (type == "str" || type == "inlineStr") {
        cell.type = CellType::text;
        cell.text = value;
    } else if (type == "b") {
        if (value != "0" && value != "1" && value != "true" && value != "false") {
            why = Place(column) + " holds \"" + value + "\" as a truth value, which is none";
            return false;
        }
        cell.type = CellType::boolean;
        cell.text = value == "1" || value == "true" ? "TRUE" : "FALSE";
    } else if (type == "e") {
        cell.type = CellType::error;
        cell.text = value;
    } else if (type == "d") {
        if (!IsoDate(value, cell.text)) {
            why = Place(column) + " holds \"" + value + "\" as its date, which is none";
            return false;
        }
        cell.type = CellType::date;
    } else {
        why = Place(column) + " has a type \"" + type + "\" that no workbook's cell has";
        return false;
    }
    if (!cell.text.empty()) {
        row.cells.push_back(std::move(cell));
    }
    return true;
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

    const InputFile& in;
    const Zip& zip;
    Shared shared;
    std::vector<std::string> names;
    std::vector<SheetEntry> entries;
};

bool OfficeBookImpl::Open(std::vector<std::string>& sheets, std::string& why)
{
    std::vector<Relation> root;
    if (!Relations(in, zip, "", root, why)) {
        return false;
    }
    const auto office = std::find_if(root.begin(), root.end(), [](const Relation& r) { return r.type == "officeDocument"; });
    if (office == root.end()) {
        why = "a ZIP package, but no spreadsheet: _rels/.rels names no main document";
        return false;
    }
    const std::string main = office->target;
    if (main.size() > 4 && main.compare(main.size() - 4, 4, ".bin") == 0) {
        why = "an Excel binary workbook (.xlsb), which this does not read: save it in Excel as .xlsx";
        return false;
    }
    std::vector<std::string> ids;
    if (!Workbook(main, names, ids, why)) {
        return false;
    }
    std::vector<Relation> rels;
    if (!Relations(in, zip, main, rels, why)) {
        return false;
    }
    for (const std::string& id : ids) {
        SheetEntry s;
        const auto r = std::find_if(rels.begin(), rels.end(), [&](const Relation& x) { return x.id == id; });
        if (r != rels.end()) {
            s.part = r->target;
            s.kind = r->type == "worksheet"     ? SheetKind::worksheet
                     : r->type == "chartsheet"  ? SheetKind::chart
                     : r->type == "dialogsheet" ? SheetKind::dialog
                     : r->type == "xlMacrosheet" || r->type == "xlIntlMacrosheet" ? SheetKind::macro
                                                                                   : SheetKind::other;
        }
        entries.push_back(std::move(s));
    }
    for (const Relation& r : rels) {
        if (r.type == "sharedStrings" && !Strings(r.target, why)) {
            return false;
        }
        if (r.type == "styles" && !Styles(r.target, why)) {
            return false;
        }
    }
    sheets = names;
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
        } else if (Main(x, "workbookPr")) {
            const std::string_view d = x.Attribute("", "date1904").value_or("");
            shared.from1904 = d == "1" || d == "true";
            if (!Skip(part, why)) {
                return false;
            }
        } else if (Main(x, "sheet")) {
            sheets.emplace_back(x.Attribute("", "name").value_or(""));
            ids.emplace_back(RelId(x));
            if (!Skip(part, why)) {
                return false;
            }
        } else if (!Main(x, "sheets") && !Skip(part, why)) {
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
bool OfficeBookImpl::Styles(const std::string& name, std::string& why)
{
    const ZipEntry* entry = FindPart(zip, name, "the styles", why);
    if (entry == nullptr) {
        return false;
    }
    XmlPart part(in, *entry);
    std::vector<std::pair<std::uint64_t, bool>> custom;
    std::vector<std::uint64_t> formats;
    std::size_t depth = 0;
    std::string_view within;  // numFmts or cellXfs, where depth is 2
    for (;;) {
        const Event e = part.Next(why);
        if (e == Event::failed) {
            return false;
        }
        if (e == Event::done) {
            break;
        }
        const Xml& x = part.X();
        if (e == Event::end) {
            --depth;
            within = depth >= 2 ? within : std::string_view();
            continue;
        }
        if (e != Event::start) {
            continue;
        }
        ++depth;
        std::uint64_t id = 0;
        if (depth == 2 && (Main(x, "numFmts") || Main(x, "cellXfs"))) {
            within = Main(x, "numFmts") ? "numFmts" : "cellXfs";
        } else if (depth == 3 && within == "numFmts" && Main(x, "numFmt")) {
            if (Unsigned(x.Attribute("", "numFmtId").value_or(""), id)) {
                custom.emplace_back(id, IsDateCode(x.Attribute("", "formatCode").value_or("")));
            }
        } else if (depth == 3 && within == "cellXfs" && Main(x, "xf")) {
            if (formats.size() == styleLimit) {
                why = name + " holds more cell formats than a workbook has";
                return false;
            }
            formats.push_back(Unsigned(x.Attribute("", "numFmtId").value_or("0"), id) ? id : 0);
        }
        if (depth >= 3) {
            if (!Skip(part, why)) {
                return false;
            }
            --depth;
        }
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
    if (!Merges(*entry, name, merges, why)) {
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
