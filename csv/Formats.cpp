/*
 * Tells a file's format from its leading bytes, trying the binary signatures on the raw bytes
 * first and markup on a trimmed, lower-case copy after; what matches nothing counts as text. The
 * message for an unread format needs the file itself only for a compound one, to tell a
 * password-protected workbook from an old binary one.
 */
#include "Formats.h"

#include <algorithm>
#include <array>

namespace csv {

namespace {

// The start of text with its byte-order mark and blanks passed over, in
// lower case, as much as tells markup.
std::string LowerStart(std::string_view head)
{
    // The mark goes first, as it is no blank and would end the search for blanks at once.
    if (head.substr(0, 3) == "\xEF\xBB\xBF") {
        head.remove_prefix(3);
    }
    const std::size_t first = head.find_first_not_of(" \t\r\n");
    // A head of blanks alone gives an empty string; substr from npos would throw.
    std::string lower(head.substr(first == std::string_view::npos ? head.size() : first, 512));
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return lower;
}

// Whether the compound file holds a stream named EncryptedPackage, as an
// Office workbook protected by a password does: its directory's names are
// UTF-16, and a small file's directory lies in its first sectors.
bool Encrypted(const InputFile& in)
{
    constexpr std::size_t looked = std::size_t{1} << 20;
    std::string bytes(looked, '\0');
    std::size_t got = 0;
    std::string why;
    // A pipe or a failed read counts as not encrypted, so the caller falls back to the .xls
    // message.
    if (!in.Seekable() || !in.ReadAt(0, bytes.data(), bytes.size(), got, why)) {
        return false;
    }
    bytes.resize(got);
    static constexpr std::string_view name = "EncryptedPackage";
    std::string wide;
    // Low byte first, so "En" becomes 45 00 6E 00.
    for (const char c : name) {
        wide += c;
        wide += '\0';
    }
    return bytes.find(wide) != std::string::npos;
}

}  // namespace

Format FormatOf(std::string_view head)
{
    // The second signature is the end record, with which an empty archive starts.
    if (head.substr(0, 4) == "PK\x03\x04" || head.substr(0, 4) == "PK\x05\x06") {
        return Format::package;
    }
    if (head.substr(0, 8) == "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") {
        return Format::compound;
    }
    const std::string start = LowerStart(head);
    static constexpr std::array<std::string_view, 4> html{"<!doctype html", "<html", "<table", "<meta"};
    for (const std::string_view h : html) {
        if (start.substr(0, h.size()) == h) {
            return Format::html;
        }
    }
    if (start.substr(0, 5) == "<?xml") {
        // The markers are in lower case to match start, and are found only within its 512 bytes.
        if (start.find("progid=\"excel.sheet\"") != std::string::npos ||
            start.find("urn:schemas-microsoft-com:office:spreadsheet") != std::string::npos) {
            return Format::spreadsheetXml;
        }
        // XHTML opens with an XML declaration too; other XML falls through to text.
        if (start.find("<html") != std::string::npos) {
            return Format::html;
        }
    }
    return Format::text;
}

std::string Unread(Format format, const InputFile& in)
{
    switch (format) {
    case Format::compound:
        if (Encrypted(in)) {
            return "a workbook protected by a password, which this program cannot open: save a copy without the "
                   "password (in Excel: File, Info, Protect Workbook, Encrypt with Password), and give that";
        }
        return "an Excel 97-2003 workbook (.xls), whose binary format this program does not read: save it as an "
               "Excel Workbook (.xlsx) or as CSV, and give that";
    case Format::html:
        return "an HTML page, as some banks export a table with the name .xls: open it in a spreadsheet and save "
               "it as an Excel Workbook (.xlsx) or as CSV, and give that";
    case Format::spreadsheetXml:
        return "an XML Spreadsheet 2003 file, which this program does not read: save it as an Excel Workbook "
               "(.xlsx) or as CSV, and give that";
    // Text and packages get an empty string.
    default:
        return {};
    }
}

}  // namespace csv
