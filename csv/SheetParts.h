#pragma once

// What the workbook's two formats share: a package part read as XML a
// piece at a time, a sheet's rows behind one interface, and the cells'
// numbers and dates as text.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Input.h"
#include "Sheet.h"
#include "Xml.h"
#include "Zip.h"

namespace csv {

// No cell's text is longer.
constexpr std::size_t longestCell = std::size_t{16} << 20;
// Columns A to XFD, as Excel has them.
constexpr std::size_t columnCount = 16384;

// Appends more to out unless it would pass most: a text past a megabyte
// takes its bound's room at once, so that growing never holds two large
// copies.
inline bool Append(std::string& out, std::string_view more, std::size_t most)
{
    if (out.size() + more.size() > most) {
        return false;
    }
    if (out.size() + more.size() > out.capacity() && out.size() >= (std::size_t{1} << 20)) {
        out.reserve(most);
    }
    out += more;
    return true;
}

// One entry of the package as XML events, its bytes inflated a piece at a
// time; a fault names the part and its line.
class XmlPart {
public:
    XmlPart(const InputFile& in, const ZipEntry& entry);
    // Never start, end or text where the part is done or failed.
    Xml::Event Next(std::string& why);
    // Past the element whose start was the last event, its children and
    // all; false, with why, where the part fails or ends inside it.
    bool Skip(std::string& why);
    [[nodiscard]] const Xml& X() const { return xml; }
    [[nodiscard]] const std::string& Name() const { return name; }

private:
    ZipReader reader;
    Xml xml;
    std::string name;
    std::string bytes;
    bool done = false;
};

// The entry of that name, or nullptr with why where it is missing or
// encrypted; what names the part for the message.
const ZipEntry* FindPart(const Zip& zip, std::string_view name, std::string_view what, std::string& why);

// A sheet's rows, as each format reads them.
class SheetStream {
public:
    SheetStream() = default;
    SheetStream(const SheetStream&) = delete;
    SheetStream& operator=(const SheetStream&) = delete;
    SheetStream(SheetStream&&) = delete;
    SheetStream& operator=(SheetStream&&) = delete;
    virtual ~SheetStream() = default;
    virtual Workbook::Result Next(SheetRow& row, std::string& why) = 0;
};

// A workbook of one format: its sheets' names found by Open, each sheet
// then read by Begin.
class Book {
public:
    Book() = default;
    Book(const Book&) = delete;
    Book& operator=(const Book&) = delete;
    Book(Book&&) = delete;
    Book& operator=(Book&&) = delete;
    virtual ~Book() = default;
    virtual bool Open(std::vector<std::string>& sheets, std::string& why) = 0;
    // nullptr, with why, where the sheet cannot be read.
    virtual std::unique_ptr<SheetStream> Begin(std::size_t sheet, std::string& why) = 0;
};

// Whether the package is of the format, and the book that reads it; in
// and zip outlive it.
std::unique_ptr<Book> OfficeBook(const InputFile& in, const Zip& zip);
std::unique_ptr<Book> OpenDocumentBook(const InputFile& in, const Zip& zip);

// "sheet "Prices", cell C5", for messages.
std::string CellPlace(std::string_view sheet, std::size_t column, std::size_t row);

// The double a decimal text stands for, correctly rounded: digits with a
// point and an exponent perhaps, as spreadsheets save their numbers. False
// where text is no such number; an overflow gives infinity.
bool ReadDouble(std::string_view text, double& value);
// The number as SheetCell gives it; false for an infinity or NaN.
bool NumberText(double value, std::string& out);
// The same for the number stored as text: the text itself where it is the
// shortest already, as most are (401.25), else as above.
bool NumberText(std::string_view stored, double value, std::string& out);
// A date system's day number (with its time as the fraction) as ISO text;
// false, with what is wrong in out, for a day no calendar has.
bool SerialDate(double serial, bool from1904, std::string& out);
// An ISO 8601 date, with a time perhaps, as SheetCell gives it: the time
// left out at midnight, its seconds rounded; false where it is none.
bool IsoDate(std::string_view text, std::string& out);

// Whether a number format shows a date or a time: a built-in one by its id,
// a custom one by its code.
bool IsDateFormat(std::uint32_t id);
bool IsDateCode(std::string_view code);

}  // namespace csv
