// The ZIP layer beneath the spreadsheets: archives built here, their
// entries deflated with zlib and their directory records laid out by hand,
// read back whole in pieces of every size; ZIP64's records; and every way
// an archive can lie or be cut short, each stopping with a message. Then
// the input beneath it: bytes peeked and read again, and a pipe spooled
// into a file that can be read out of order.

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <unistd.h>

#include "Input.h"
#include "Zip.h"
#include "temp_file.h"

namespace {

// --- Building archives ---------------------------------------------------

void Put(std::string& to, std::uint64_t value, int width)
{
    for (int i = 0; i < width; ++i) {
        to += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

// Compresses in one call: deflateBound gives room enough for the whole result, so a single deflate
// with Z_FINISH has to reach Z_STREAM_END. The buffer is then cut to total_out, the bytes really
// written. Empty data still gives a short stream, not an empty string.
std::string Deflated(const std::string& data)
{
    z_stream s{};
    // Negative window bits ask for a raw deflate stream, with neither zlib's header nor its
    // checksum behind it. That is the form a ZIP entry holds; its check is the CRC in the headers.
    EXPECT_EQ(deflateInit2(&s, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::string out(deflateBound(&s, static_cast<uLong>(data.size())), '\0');
    // zlib declares next_in without const unless told otherwise, hence the cast; deflate does not
    // write to its input.
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    s.avail_in = static_cast<uInt>(data.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

std::uint32_t Crc(const std::string& data)
{
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

// An entry as the archive is to hold it; what the directory says of it may
// be made to lie.
struct Part {
    std::string name;
    std::string data;                   // inflated
    std::uint16_t method = 8;           // 0 stored, 8 deflated, else as it is
    std::uint16_t flags = 0;
    // Size and CRC are still reckoned from data when this is set, so a test can pair a broken
    // stream with headers that are right about the contents.
    std::optional<std::string> raw = {};  // the bytes stored, where not data deflated
    // An override of size, compressed or crc goes into the local header and the directory alike,
    // so the two agree with each other and lie together.
    std::optional<std::uint64_t> size = {};
    std::optional<std::uint64_t> compressed = {};
    // Goes into the directory alone; the entry's bytes stay where they were appended.
    std::optional<std::uint64_t> offset = {};
    std::optional<std::uint32_t> crc = {};
    std::uint16_t localExtra = 0;  // the local header's extra length, its bytes zeros
};

// What the closing records say of the archive as a whole. A value left empty is worked out from
// the parts. Where zip64 is set, the disk, count, size and offset go into the ZIP64 end record,
// and the plain one holds all ones in their place.
struct Layout {
    bool zip64 = false;
    std::string comment = {};
    std::optional<std::uint64_t> entriesSaid = {};
    std::optional<std::uint64_t> directoryOffset = {};
    std::optional<std::uint64_t> directorySize = {};
    std::uint16_t disk = 0;
};

// Grows two strings side by side, since each directory record needs the offset its entry got in
// the file. The directory is appended once the entries are laid down, then the ZIP64 records if
// asked for, then the end record and its comment. Overrides change what is said, not where the
// bytes go.
std::string Archive(const std::vector<Part>& parts, const Layout& layout = {})
{
    std::string file;
    std::string directory;
    for (const Part& p : parts) {
        // Given raw bytes win over the method. Without them method 8 deflates, and any other
        // number, 12 or 99 as much as 0, leaves the data as it is.
        const std::string stored = p.raw ? *p.raw : p.method == 8 ? Deflated(p.data) : p.data;
        // Taken before the local header is appended, so by default it is the position where that
        // header starts.
        const std::uint64_t offset = p.offset.value_or(file.size());
        const std::uint64_t size = p.size.value_or(p.data.size());
        const std::uint64_t compressed = p.compressed.value_or(stored.size());
        const std::uint32_t crc = p.crc.value_or(Crc(p.data));
        Put(file, 0x04034b50, 4);
        Put(file, 20, 2);
        Put(file, p.flags, 2);
        Put(file, p.method, 2);
        Put(file, 0, 4);  // time and date
        Put(file, crc, 4);
        Put(file, compressed, 4);
        Put(file, size, 4);
        Put(file, p.name.size(), 2);
        Put(file, p.localExtra, 2);
        file += p.name;
        file += std::string(p.localExtra, '\0');
        file += stored;

        std::string extra;
        if (layout.zip64) {
            // The ZIP64 extra field: its tag, its length of 24 for three 8-byte numbers, then
            // inflated size, compressed size and offset. The order is fixed by the format, and a
            // number belongs here because its 4-byte field in the record below is all ones.
            Put(extra, 0x0001, 2);
            Put(extra, 24, 2);
            Put(extra, size, 8);
            Put(extra, compressed, 8);
            Put(extra, offset, 8);
        }
        Put(directory, 0x02014b50, 4);
        Put(directory, 45, 2);
        Put(directory, 45, 2);
        Put(directory, p.flags, 2);
        Put(directory, p.method, 2);
        Put(directory, 0, 4);
        Put(directory, crc, 4);
        Put(directory, layout.zip64 ? 0xFFFFFFFF : compressed, 4);
        Put(directory, layout.zip64 ? 0xFFFFFFFF : size, 4);
        Put(directory, p.name.size(), 2);
        Put(directory, extra.size(), 2);
        Put(directory, 0, 2);  // comment
        Put(directory, 0, 2);  // disk
        Put(directory, 0, 2);
        Put(directory, 0, 4);
        Put(directory, layout.zip64 ? 0xFFFFFFFF : offset, 4);
        directory += p.name;
        directory += extra;
    }
    // Must be read before the directory is appended: at this point the file's length is where the
    // directory will start.
    const std::uint64_t directoryOffset = layout.directoryOffset.value_or(file.size());
    const std::uint64_t directorySize = layout.directorySize.value_or(directory.size());
    const std::uint64_t entries = layout.entriesSaid.value_or(parts.size());
    file += directory;
    if (layout.zip64) {
        // Where the ZIP64 end record starts; the locator after it has to point here.
        const std::uint64_t end64 = file.size();
        Put(file, 0x06064b50, 4);
        // The record's length without its signature and this field: 2 + 2 + 4 + 4 + 4 * 8 = 44.
        Put(file, 44, 8);
        Put(file, 45, 2);
        Put(file, 45, 2);
        Put(file, layout.disk, 4);
        Put(file, layout.disk, 4);
        Put(file, entries, 8);
        Put(file, entries, 8);
        Put(file, directorySize, 8);
        Put(file, directoryOffset, 8);
        // The locator, 20 bytes with the offset at its byte 8. It stands directly before the end
        // record, which is how a reader coming from the end finds it.
        Put(file, 0x07064b50, 4);
        Put(file, 0, 4);
        Put(file, end64, 8);
        Put(file, 1, 4);
    }
    // The end record takes 22 bytes before its comment: 4 + 4 * 2 + 2 * 4 + 2. Tests that cut or
    // patch an archive count back from the end by these lengths.
    Put(file, 0x06054b50, 4);
    Put(file, layout.zip64 ? 0xFFFF : layout.disk, 2);
    Put(file, layout.zip64 ? 0xFFFF : layout.disk, 2);
    Put(file, layout.zip64 ? 0xFFFF : entries, 2);
    Put(file, layout.zip64 ? 0xFFFF : entries, 2);
    Put(file, layout.zip64 ? 0xFFFFFFFF : directorySize, 4);
    Put(file, layout.zip64 ? 0xFFFFFFFF : directoryOffset, 4);
    Put(file, layout.comment.size(), 2);
    file += layout.comment;
    return file;
}

// Text a sheet might hold, long enough that its deflated bytes come in
// several pieces of the reader's input buffer.
std::string Sheet(std::size_t rows)
{
    std::string text = "<sheetData>";
    std::uint32_t x = 12345;
    for (std::size_t r = 1; r <= rows; ++r) {
        x = x * 1103515245 + 12345;
        text += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>" +
                std::to_string(x % 100000) + "." + std::to_string(x % 97) + "</v></c></row>";
    }
    return text + "</sheetData>";
}

// --- Reading them back ---------------------------------------------------

struct Read {
    bool opened = false;
    bool read = false;
    std::string why;
    std::string bytes;  // what the entry delivered, up to where it stopped
};

// Runs the whole path for one entry: a temporary file, the input, the directory, the lookup, then
// the reader in calls of at most piece bytes. It returns at the first failure with why as that
// step left it. Locals are destroyed in reverse, so the file, input and directory outlive the
// reader.
Read ReadEntry(const std::string& archive, const std::string& name, std::size_t piece)
{
    Read r;
    const TempFile file(archive);
    csv::InputFile in;
    if (!in.Open(file.name(), r.why)) {
        return r;
    }
    csv::Zip zip;
    r.opened = zip.Open(in, r.why);
    if (!r.opened) {
        return r;
    }
    const csv::ZipEntry* entry = zip.Find(name);
    if (entry == nullptr) {
        r.why = "no entry " + name;
        return r;
    }
    csv::ZipReader reader(in, *entry);
    // Read appends to r.bytes and sets done at the end. On a failure the bytes delivered so far
    // stay in r.bytes, which lets the zip bomb test measure how far the reader went.
    for (bool done = false; !done;) {
        const std::size_t was = r.bytes.size();
        if (!reader.Read(r.bytes, piece, done, r.why)) {
            return r;
        }
        // A difference, not was + piece: the largest piece tested is the highest size_t, and
        // adding to it would wrap.
        EXPECT_LE(r.bytes.size() - was, piece);
    }
    r.read = true;
    return r;
}

class ZipPieces : public testing::TestWithParam<std::size_t> {};

TEST_P(ZipPieces, StoredAndDeflatedEntriesReadBackWholeInPiecesOfAnySize)
{
    const std::string sheet = Sheet(8000);
    const std::string shared = "<sst><si><t>EUR/HUF</t></si></sst>";
    const std::string archive = Archive({{"[Content_Types].xml", "<Types/>", 0},
                                         {"xl/worksheets/sheet1.xml", sheet},
                                         {"xl/sharedStrings.xml", shared, 0},
                                         {"empty", "", 0},
                                         {"empty.deflated", ""}});
    // Guards the test's own premise: if the sheet deflated to 64 KiB or less, the passes below
    // would say nothing about refilling the input.
    ASSERT_GT(Deflated(sheet).size(), std::size_t{1} << 16) << "the sheet should take several input pieces";
    // The list needs one type throughout, a pair of const char* and std::string, so the short
    // contents are spelled out as strings.
    for (const auto& [name, data] : {std::pair{"xl/worksheets/sheet1.xml", sheet}, std::pair{"xl/sharedStrings.xml", shared},
                                     std::pair{"[Content_Types].xml", std::string("<Types/>")},
                                     std::pair{"empty", std::string()}, std::pair{"empty.deflated", std::string()}}) {
        const Read r = ReadEntry(archive, name, GetParam());
        EXPECT_TRUE(r.read) << name << ": " << r.why;
        EXPECT_EQ(r.bytes, data) << name;
    }
}

// One byte at a time, odd pieces, the sizes on either side of 64 KiB, more than most entries hold,
// and the highest size_t, where careless arithmetic on the piece would overflow.
INSTANTIATE_TEST_SUITE_P(Zip, ZipPieces, testing::Values(1, 7, 4096, 65535, 65536, 65537, std::size_t{1} << 20,
                                                         static_cast<std::size_t>(-1)));

TEST(Zip, Zip64RecordsAndExtraFieldsAreRead)
{
    const std::string sheet = Sheet(500);
    // The 4-byte sizes and offsets in this directory are all ones, so the entries can be read back
    // only through the extra fields and the ZIP64 end record.
    const std::string archive = Archive({{"a.xml", "stored", 0}, {"xl/worksheets/sheet1.xml", sheet}}, {.zip64 = true});
    const Read r = ReadEntry(archive, "xl/worksheets/sheet1.xml", 4096);
    EXPECT_TRUE(r.read) << r.why;
    EXPECT_EQ(r.bytes, sheet);
    EXPECT_EQ(ReadEntry(archive, "a.xml", 1).bytes, "stored");
}

TEST(Zip, EveryEntryIsListedAsTheDirectoryGivesIt)
{
    const TempFile file(Archive({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet", 0},
                                 {"content.xml", "<office:document-content/>"}}));
    csv::InputFile in;
    std::string why;
    ASSERT_TRUE(in.Open(file.name(), why)) << why;
    csv::Zip zip;
    ASSERT_TRUE(zip.Open(in, why)) << why;
    ASSERT_EQ(zip.Entries().size(), 2U);
    const csv::ZipEntry& e = zip.Entries()[1];
    EXPECT_EQ(e.name, "content.xml");
    EXPECT_EQ(e.method, 8);
    // The inflated length of the 26 characters above, not the deflated one.
    EXPECT_EQ(e.size, 26U);
    EXPECT_EQ(e.crc, Crc("<office:document-content/>"));
    EXPECT_FALSE(e.encrypted);
    // The first local header opens the file, so its offset is 0.
    EXPECT_EQ(zip.Entries()[0].offset, 0U);
}

TEST(Zip, FindComparesAsciiLettersInAnyCaseAndNothingElse)
{
    const TempFile file(Archive({{"xl/Workbook.xml", "w"}, {"\xC3\x89.xml", "e"}}));
    csv::InputFile in;
    std::string why;
    ASSERT_TRUE(in.Open(file.name(), why)) << why;
    csv::Zip zip;
    ASSERT_TRUE(zip.Open(in, why)) << why;
    ASSERT_NE(zip.Find("XL/workbook.XML"), nullptr);
    EXPECT_EQ(zip.Find("XL/workbook.XML")->name, "xl/Workbook.xml");
    // The two bytes of É match as they stand, while .XML matches .xml by ASCII case.
    EXPECT_NE(zip.Find("\xC3\x89.XML"), nullptr);
    EXPECT_EQ(zip.Find("\xC3\xA9.xml"), nullptr);  // é is not É's ASCII case
    // One character short, and below one too many: neither a prefix nor a longer name will do.
    EXPECT_EQ(zip.Find("xl/workbook.xm"), nullptr);
    EXPECT_EQ(zip.Find("xl/workbook.xml "), nullptr);
}

TEST(Zip, TheEndIsFoundBackOverTheLongestCommentAndNotInsideIt)
{
    // A comment that holds an end record of its own, which leads nowhere.
    std::string fake;
    Put(fake, 0x06054b50, 4);
    fake += std::string(14, '\xFF');
    Put(fake, 0, 2);
    // Fills the comment to 65535 bytes, the most its 2-byte length can say. The real end record
    // thus starts 22 + 65535 = 65557 bytes before the end of the file, and a search going
    // backwards meets the false signature first.
    std::string comment = fake + std::string(0xFFFF - fake.size(), 'c');
    const std::string archive = Archive({{"a.xml", "kept"}}, {.comment = comment});
    const Read r = ReadEntry(archive, "a.xml", 3);
    EXPECT_TRUE(r.read) << r.why;
    EXPECT_EQ(r.bytes, "kept");
}

// --- Archives that lie or are cut short -----------------------------------

struct Hostile {
    const char* what;
    std::function<std::string()> archive;
    bool opens;            // the directory reads, the entry does not
    std::string message;   // part of why
};

// GoogleTest prints a parameter through this, so a failing case is shown by its description rather
// than as raw bytes.
std::ostream& operator<<(std::ostream& os, const Hostile& h)
{
    return os << h.what;
}

// A sound archive for the cases that damage the finished bytes. The sheet comes second, which the
// missing local header case relies on.
std::string Good()
{
    return Archive({{"xl/workbook.xml", "<workbook/>"}, {"xl/worksheets/sheet1.xml", Sheet(100)}});
}

// The lambdas in the table use this without capturing it, as it has static storage.
const std::string sheetName = "xl/worksheets/sheet1.xml";

class ZipHostile : public testing::TestWithParam<Hostile> {};

TEST_P(ZipHostile, StopsWithAMessage)
{
    const Hostile& h = GetParam();
    const Read r = ReadEntry(h.archive(), sheetName, 4096);
    EXPECT_FALSE(r.read);
    // Pins down which layer refuses: the directory for cases with opens false, the reader for the
    // others.
    EXPECT_EQ(r.opened, h.opens) << r.why;
    EXPECT_NE(r.why.find(h.message), std::string::npos) << r.why;
    if (h.opens) {
        EXPECT_NE(r.why.find("\"" + sheetName + "\""), std::string::npos) << "names the entry: " << r.why;
    }
}

// To follow the numbers, take the archive with just sheetName and "x": a local header of 30 bytes,
// a name of 24 and 3 deflated bytes put the directory at 57; its 46 + 24 bytes put the end record
// at 127, and the file is 149 long. A directory size of 200 would thus end at 257, an offset of
// 1000 lies past the file, and 400 compressed bytes from 54 run far over 57. The cases with opens
// true keep a sound directory and fail in the reader.
const Hostile hostile[] = {
    {"an empty file", [] { return std::string(); }, false, "truncated, or no ZIP"},
    {"text", [] { return std::string("Date,Value\n2024-01-02,1.5\n"); }, false, "truncated, or no ZIP"},
    {"a file cut short", [] { const std::string a = Good(); return a.substr(0, a.size() - 10); }, false,
     "truncated, or no ZIP"},
    {"a file cut inside its directory", [] { const std::string a = Good(); return a.substr(0, a.size() - 40); }, false,
     "truncated, or no ZIP"},
    {"a directory said to lie past the end",
     [] { return Archive({{sheetName, "x"}}, {.directoryOffset = 1000}); }, false, "not where"},
    {"a directory said to run over its end record",
     [] { return Archive({{sheetName, "x"}}, {.directorySize = 200}); }, false, "not where"},
    {"an entry said to lie past the directory",
     [] { return Archive({{sheetName, "x", 8, 0, {}, {}, {}, 5000}}); }, false, "cannot be"},
    {"an entry said to lie inside the directory",
     [] { return Archive({{"a", "x"}, {sheetName, "y", 8, 0, {}, {}, {}, 60}}); }, false, "cannot be"},
    {"an entry whose bytes are said to run into the directory",
     [] { return Archive({{sheetName, "x", 8, 0, {}, {}, 400}}); }, false, "cannot be"},
    {"two entries over one another",
     [] { return Archive({{"a.xml", "x"}, {sheetName, "y", 8, 0, {}, {}, {}, 0}}); }, false, "inside"},
    {"an entry named twice",
     [] { return Archive({{sheetName, "x"}, {"XL/Worksheets/Sheet1.xml", "y"}}); }, false, "twice"},
    {"more entries said than held",
     [] { return Archive({{sheetName, "x"}}, {.entriesSaid = 2}); }, false, "holds 1 entry where its end says 2"},
    {"fewer entries said than held",
     [] { return Archive({{sheetName, "x"}, {"b", "y"}}, {.entriesSaid = 1}); }, false, "holds 2 entries"},
    {"more entries said than any spreadsheet has",
     [] { return Archive({{sheetName, "x"}}, {.zip64 = true, .entriesSaid = 100001}); }, false, "100,000"},
    {"a directory larger than any spreadsheet's",
     [] { return Archive({{sheetName, "x"}}, {.zip64 = true, .directorySize = (16U << 20) + 1}); }, false, "16 MiB"},
    {"an archive split across files", [] { return Archive({{sheetName, "x"}}, {.disk = 1}); }, false, "split"},
    {"a ZIP64 locator that points nowhere",
     [] {
         std::string a = Archive({{sheetName, "x"}}, {.zip64 = true});
         // Back over the end record's 22 bytes and the locator's 20, then 8 into the locator. The
         // true offset here is 155, which fits one byte, so this makes it 1, where no ZIP64 record
         // starts.
         a[a.size() - 22 - 20 + 8] = '\x01';  // the ZIP64 end record's offset
         return a;
     },
     false, "ZIP64"},
    {"a directory entry that is no entry",
     [] {
         std::string a = Archive({{sheetName, "x"}});
         // The first match is the signature of the one directory record; the end record still
         // counts that entry and points to it.
         a[a.find("PK\x01\x02")] = 'Q';
         return a;
     },
     false, "damaged"},

    {"a bad CRC", [] { return Archive({{sheetName, Sheet(100), 8, 0, {}, {}, {}, {}, 1234}}); }, true, "CRC"},
    {"a stored entry with a bad CRC", [] { return Archive({{sheetName, "stored", 0, 0, {}, {}, {}, {}, 1}}); }, true,
     "CRC"},
    {"a size said larger than it inflates to",
     [] { return Archive({{sheetName, Sheet(100), 8, 0, {}, 1 << 20}}); }, true, "where the directory says 1048576"},
    {"a size said smaller than it inflates to",
     [] { return Archive({{sheetName, Sheet(100), 8, 0, {}, 100}}); }, true, "more than the 100 bytes"},
    {"deflated bytes said more than the stream takes",
     [] { return Archive({{sheetName, "x", 8, 0, Deflated("x") + "junk"}}); }, true, "ends within the"},
    {"deflated bytes said fewer than the stream takes",
     [] {
         const std::string d = Deflated(Sheet(100));
         // The compressed size is taken from the shortened bytes, so the directory is consistent
         // and the fault lies in the stream alone: it runs out before its final block ends.
         return Archive({{sheetName, Sheet(100), 8, 0, d.substr(0, d.size() - 10)}});
     },
     true, "ends before the entry does"},
    {"a stored entry whose sizes differ", [] { return Archive({{sheetName, "stored", 0, 0, {}, 3}}); }, true,
     "sizes differ"},
    {"a damaged deflate stream",
     [] { return Archive({{sheetName, "x", 8, 0, std::string("\x07\x00\x00\x00", 4)}}); }, true, "damaged"},
    {"an encrypted entry", [] { return Archive({{sheetName, "x", 8, 1}}); }, true, "encrypted"},
    {"an unknown method", [] { return Archive({{sheetName, "x", 12}}); }, true, "method 12 (bzip2)"},
    {"AES encryption's method", [] { return Archive({{sheetName, "x", 99}}); }, true, "method 99"},
    {"a local header that is not there",
     [] {
         std::string a = Good();
         // The search starts at 1 to pass over the workbook's header at 0 and hit the sheet's, the
         // entry this test reads. The directory is untouched, so the archive still opens.
         a[a.find(std::string("PK\x03\x04", 4), 1)] = 'Q';
         return a;
     },
     true, "local header"},
};

INSTANTIATE_TEST_SUITE_P(Zip, ZipHostile, testing::ValuesIn(hostile));

// A local header's extra length is its own, and the directory cannot check
// it: one that points past the end is a truncated file.
TEST(Zip, ALocalHeaderPointingPastTheFileIsATruncatedFile)
{
    std::string a = Archive({{sheetName, "x"}});
    // The extra length sits at byte 28 of the local header, after 4 + 3 * 2 + 4 * 4 + 2 bytes. Set
    // to 65535, it moves the start of the data to 30 + 24 + 65535 = 65589 in a file of 149 bytes.
    a[28] = '\xFF';  // the local extra length
    a[29] = '\xFF';
    const Read r = ReadEntry(a, sheetName, 4096);
    EXPECT_TRUE(r.opened) << r.why;
    EXPECT_FALSE(r.read);
    EXPECT_EQ(r.why, "\"" + sheetName + "\": the file is truncated");
}

// A few MiB of zeros deflate past a thousand to one: refused before any
// byte is inflated where the directory tells the size, and within a piece
// of what it says where it does not.
TEST(Zip, AZipBombStopsBeforeItIsInflated)
{
    const std::string zeros(std::size_t{8} << 20, '\0');
    // Makes sure the sample really passes a thousand to one; otherwise a refusal below would prove
    // something else.
    ASSERT_GT(zeros.size(), 1000 * Deflated(zeros).size());
    Read r = ReadEntry(Archive({{sheetName, zeros}}), sheetName, 4096);
    EXPECT_FALSE(r.read);
    EXPECT_NE(r.why.find("zip bomb"), std::string::npos) << r.why;
    // The headers are honest here, so the refusal must come from the sizes they give, before any
    // output.
    EXPECT_EQ(r.bytes.size(), 0U);

    // Now the size is said to be 1 MiB while the stream holds 8. The stated ratio is modest, so
    // the reader has to stop while inflating, at most one byte past the stated size.
    r = ReadEntry(Archive({{sheetName, zeros, 8, 0, {}, 1 << 20}}), sheetName, 4096);
    EXPECT_FALSE(r.read);
    EXPECT_NE(r.why.find("more than the 1048576 bytes"), std::string::npos) << r.why;
    EXPECT_LE(r.bytes.size(), (std::size_t{1} << 20) + 1);
}

TEST(Zip, AnEntryOfItsFirstMibInflatesAtAnyRatio)
{
    // As dense as the bomb above but only 1 MiB long: small entries of very regular content must
    // not be refused for their ratio.
    const std::string zeros(std::size_t{1} << 20, '\0');
    const Read r = ReadEntry(Archive({{sheetName, zeros}}), sheetName, 1 << 16);
    EXPECT_TRUE(r.read) << r.why;
    EXPECT_EQ(r.bytes, zeros);
}

TEST(Zip, AReaderThatFailedKeepsFailing)
{
    // Flag bit 0 marks the entry encrypted. The directory still opens; the refusal comes from the
    // reader.
    const TempFile file(Archive({{sheetName, "x", 8, 1}}));
    csv::InputFile in;
    std::string why;
    ASSERT_TRUE(in.Open(file.name(), why));
    csv::Zip zip;
    ASSERT_TRUE(zip.Open(in, why)) << why;
    csv::ZipReader reader(in, zip.Entries()[0]);
    std::string out;
    bool done = false;
    EXPECT_FALSE(reader.Read(out, 10, done, why));
    // Cleared so that the second call has to give the reason again, not leave the first one
    // standing.
    why.clear();
    EXPECT_FALSE(reader.Read(out, 10, done, why));
    EXPECT_NE(why.find("encrypted"), std::string::npos);
    EXPECT_FALSE(done);
}

// --- The input beneath -----------------------------------------------------

std::string ReadWhole(const csv::InputFile& in, std::size_t piece)
{
    std::string all(piece, '\0');
    std::string out;
    std::string why;
    for (std::size_t got = 1; got > 0;) {
        EXPECT_TRUE(in.Read(all.data(), piece, got, why)) << why;
        out.append(all, 0, got);
    }
    return out;
}

// How much is peeked, and the pieces Read is asked for after it.
class PeekSizes : public testing::TestWithParam<std::tuple<std::size_t, std::size_t>> {};

TEST_P(PeekSizes, PeekThenReadGivesTheWholeFile)
{
    const auto [peeked, piece] = GetParam();
    const std::string bytes = Sheet(2000);
    const TempFile file(bytes);
    csv::InputFile in;
    std::string why;
    ASSERT_TRUE(in.Open(file.name(), why)) << why;
    std::string_view head;
    ASSERT_TRUE(in.Peek(peeked, head, why)) << why;
    // The sheet is about 100 KB, so a peek of 10000000 asks for more than there is: it succeeds
    // with the whole file, and substr shortens the expected text likewise.
    EXPECT_EQ(head, bytes.substr(0, peeked));
    EXPECT_TRUE(in.Seekable());
    EXPECT_EQ(in.Size(), bytes.size());
    // The peeked bytes have to come again, once and in order, whether a piece is smaller or larger
    // than the peek.
    EXPECT_EQ(ReadWhole(in, piece), bytes);
}

// Each peek size is paired with each piece size, 24 cases, among them a peek of nothing.
INSTANTIATE_TEST_SUITE_P(Input, PeekSizes,
                         testing::Combine(testing::Values(0, 1, 4, 512, 100000, 10000000),
                                          testing::Values(1, 3, 4096, std::size_t{1} << 20)));

// A pipe's writer on a thread of its own, as a shell's would be.
class Pipe {
public:
    explicit Pipe(std::string bytes)
    {
        EXPECT_EQ(pipe(ends), 0);
        writer = std::thread([this, bytes = std::move(bytes)] {
            for (std::size_t at = 0; at < bytes.size();) {
                // write may take less than it is offered, so the loop goes on from what was
                // accepted.
                const ssize_t n = write(ends[1], bytes.data() + at, bytes.size() - at);
                if (n <= 0) {
                    break;
                }
                at += static_cast<std::size_t>(n);
            }
            // Closing the write end is what gives the reader its end of file; left open, the last
            // read would wait forever.
            close(ends[1]);
        });
    }
    ~Pipe()
    {
        // The writer is joined first, so the read end stays open as long as it may still write.
        // The join waits for the last byte, so a test sending more than the pipe can hold must
        // read it all before this runs.
        writer.join();
        close(ends[0]);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    // A path for the read end, so Open can be given a pipe the way it is given a file. It is good
    // only while this object lives.
    [[nodiscard]] std::string Name() const { return "/dev/fd/" + std::to_string(ends[0]); }

private:
    int ends[2] = {-1, -1};
    std::thread writer;
};

TEST(Input, APipeSpooledGivesTheSameBytesThroughReadAt)
{
    const std::string bytes = Sheet(30000);
    // Keeps the read at 1 << 20 below inside the data.
    ASSERT_GT(bytes.size(), std::size_t{1} << 20);
    Pipe p(bytes);
    csv::InputFile in;
    std::string why;
    ASSERT_TRUE(in.Open(p.Name(), why)) << why;
    std::string_view head;
    // These four bytes leave the pipe before Spool runs, so the copy must begin with them; the
    // ReadAt from 0 checks that it does.
    ASSERT_TRUE(in.Peek(4, head, why)) << why;
    EXPECT_EQ(head, "<she");
    EXPECT_FALSE(in.Seekable());
    ASSERT_TRUE(in.Spool(why)) << why;
    EXPECT_TRUE(in.Seekable());
    EXPECT_EQ(in.Size(), bytes.size());
    // The last offset leaves 5 bytes where 100 are asked for: ReadAt succeeds with got at 5, and
    // substr cuts the expected text the same way.
    for (std::uint64_t at : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{65535}, std::uint64_t{1} << 20,
                             std::uint64_t{bytes.size() - 5}}) {
        std::string piece(100, '\0');
        std::size_t got = 0;
        ASSERT_TRUE(in.ReadAt(at, piece.data(), piece.size(), got, why)) << why;
        EXPECT_EQ(piece.substr(0, got), bytes.substr(at, 100)) << at;
    }
    std::string past(10, '\0');
    // Starts at 1 so the check below shows that ReadAt set it. Reading past the end is a success
    // with no bytes, not an error.
    std::size_t got = 1;
    ASSERT_TRUE(in.ReadAt(bytes.size() + 10, past.data(), past.size(), got, why));
    EXPECT_EQ(got, 0U);
    // Read goes on from where the input started, the peeked bytes first.
    EXPECT_EQ(ReadWhole(in, 4096), bytes);
}

TEST(Input, AnArchiveFromAPipeIsReadOnceSpooled)
{
    const std::string sheet = Sheet(3000);
    Pipe p(Archive({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet", 0}, {"content.xml", sheet}}));
    csv::InputFile in;
    std::string why;
    ASSERT_TRUE(in.Open(p.Name(), why)) << why;
    std::string_view head;
    ASSERT_TRUE(in.Peek(4, head, why)) << why;
    ASSERT_EQ(head, std::string_view("PK\x03\x04", 4));
    // An archive's directory is at its end, and a pipe cannot go back from there to the entries,
    // so the spooling must come before zip.Open.
    ASSERT_TRUE(in.Spool(why)) << why;
    csv::Zip zip;
    ASSERT_TRUE(zip.Open(in, why)) << why;
    csv::ZipReader reader(in, *zip.Find("content.xml"));
    std::string out;
    for (bool done = false; !done;) {
        ASSERT_TRUE(reader.Read(out, 1000, done, why)) << why;
    }
    EXPECT_EQ(out, sheet);
}

TEST(Input, SpoolSaysWhyWhereNoTemporaryFileCanBeMade)
{
    Pipe p("some bytes");
    csv::InputFile in;
    std::string why;
    ASSERT_TRUE(in.Open(p.Name(), why)) << why;
    const char* const was = std::getenv("TMPDIR");
    // Copied before setenv runs, since changing the environment may invalidate the pointer getenv
    // returned.
    const std::string kept = was != nullptr ? was : "";
    setenv("TMPDIR", "/nonexistent-folder-of-erosodes", 1);
    // The result is kept and checked only after TMPDIR is put back, as the variable belongs to the
    // whole process and later tests would see it. One that was not set is unset again rather than
    // left empty.
    const bool spooled = in.Spool(why);
    if (was != nullptr) {
        setenv("TMPDIR", kept.c_str(), 1);
    } else {
        unsetenv("TMPDIR");
    }
    EXPECT_FALSE(spooled);
    EXPECT_NE(why.find("/nonexistent-folder-of-erosodes"), std::string::npos) << why;
    EXPECT_NE(why.find("No such file"), std::string::npos) << why;
    // The writer may be stopped by the pipe's end closing; drain it.
    ReadWhole(in, 64);
}

}  // namespace
