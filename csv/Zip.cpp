// The directory is read from the end of the archive back, as the format
// means it to be: the end record, then ZIP64's where its fields are full,
// then every central entry, each checked against the file before anything
// is trusted. An entry's bytes come a piece at a time through zlib's raw
// inflate, its sizes and CRC checked at its end.

#include "Zip.h"

#include <algorithm>
#include <limits>
#include <utility>

#include <zlib.h>

#include "Words.h"

namespace csv {

namespace {

// A signature is read as one little-endian number, so its bytes stand in the file in reverse:
// 0x06054b50 is 50 4B 05 06, the letters PK and then 5 and 6.
constexpr std::uint32_t endSignature = 0x06054b50;
constexpr std::uint32_t end64Signature = 0x06064b50;
constexpr std::uint32_t locatorSignature = 0x07064b50;
constexpr std::uint32_t centralSignature = 0x02014b50;
constexpr std::uint32_t localSignature = 0x04034b50;
// The fixed part of each record. A name, extra fields or a comment may follow it, with their
// lengths given inside the fixed part.
constexpr std::size_t endSize = 22;
constexpr std::size_t end64Size = 56;
constexpr std::size_t locatorSize = 20;
constexpr std::size_t centralSize = 46;
constexpr std::size_t localSize = 30;
constexpr std::size_t commentMost = 0xFFFF;
constexpr std::uint16_t zip64Extra = 0x0001;
// A field holding its largest value may mean that the real one did not fit and stands in a ZIP64
// record or extra field.
constexpr std::uint16_t full16 = 0xFFFF;
constexpr std::uint32_t full32 = 0xFFFFFFFF;

// What the directory may take: no spreadsheet comes near either.
constexpr std::uint64_t entriesMost = 100000;
constexpr std::uint64_t directoryMost = std::uint64_t{16} << 20;
// Past its first MiB, an entry may inflate to a thousand times its size.
constexpr std::uint64_t bombFree = std::uint64_t{1} << 20;
constexpr std::uint64_t bombRatio = 1000;
// The most that one read of the file or one call of inflate handles. It also keeps those counts
// within zlib's uInt.
constexpr std::size_t pieceMost = std::size_t{1} << 16;

// A little-endian field at at; the caller has checked that it lies inside
// bytes.
template <typename T>
T Field(std::string_view bytes, std::size_t at)
{
    T value = 0;
    // Goes from the highest byte down, so the bytes 50 4B give 0x4B and then 0x4B50. The cast to
    // unsigned char matters: where char is signed, a byte from 0x80 up would otherwise set all the
    // bits above it.
    for (std::size_t i = sizeof(T); i > 0; --i) {
        value = static_cast<T>((value << 8) | static_cast<unsigned char>(bytes[at + i - 1]));
    }
    return value;
}

std::uint16_t Field16(std::string_view bytes, std::size_t at)
{
    return Field<std::uint16_t>(bytes, at);
}

std::uint32_t Field32(std::string_view bytes, std::size_t at)
{
    return Field<std::uint32_t>(bytes, at);
}

std::uint64_t Field64(std::string_view bytes, std::size_t at)
{
    return Field<std::uint64_t>(bytes, at);
}

// Whether length bytes from start end at limit or before, without overflow.
bool Fits(std::uint64_t start, std::uint64_t length, std::uint64_t limit)
{
    // The first test keeps limit - start from wrapping below zero. With start 10, length 5 and
    // limit 12, 5 is more than the 2 left, so it does not fit. Adding start and length instead
    // could wrap round and pass for a huge offset read from the file.
    return start <= limit && length <= limit - start;
}

// Turns a read that succeeds but comes up short into a failure. The string takes its full size
// before anything is read, so a size that comes from the file has to be bounded first, as Open
// does with directoryMost.
bool ReadExactly(const InputFile& in, std::uint64_t offset, std::string& bytes, std::size_t size, std::string& why)
{
    bytes.resize(size);
    std::size_t got = 0;
    if (!in.ReadAt(offset, bytes.data(), size, got, why)) {
        return false;
    }
    if (got < size) {
        why = "the file is truncated";
        return false;
    }
    return true;
}

char Lower(char c)
{
    // Folds the ASCII letters alone, whatever the locale; the bytes of other UTF-8 characters stay
    // as they are.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return Lower(x) == Lower(y);
           });
}

// Folds case just as SameName does, so two names of which neither comes before the other are the
// same name there. CheckEntries needs this for its sort to bring such names together.
bool NameBefore(std::string_view a, std::string_view b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(Lower(x)) < static_cast<unsigned char>(Lower(y));
    });
}

// Where the end record starts in the tail of the file: the last signature
// whose comment runs exactly to the end, as a signature inside a comment
// would not.
std::size_t FindEnd(std::string_view tail)
{
    // The caller must pass at least endSize bytes, or the subtraction wraps. The first position
    // tried is tail.size() - 22, the last that can hold a whole record. In a tail of 30 bytes, a
    // record at 5 is accepted if its comment length says 3, as 30 - 5 - 22 is 3.
    for (std::size_t at = tail.size() - endSize + 1; at-- > 0;) {
        if (Field32(tail, at) == endSignature && Field16(tail, at + 20) == tail.size() - at - endSize) {
            return at;
        }
    }
    return std::string_view::npos;
}

// Where the directory is, as the end record (and ZIP64's, where the end
// record's fields are full) gives it.
struct Directory {
    std::uint64_t entries = 0;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint64_t limit = 0;  // where the records after it start
};

bool FindDirectory(const InputFile& in, Directory& d, std::string& why)
{
    const std::uint64_t fileSize = in.Size();
    if (fileSize < endSize) {
        why = "the file is truncated, or no ZIP archive: it is too short to hold a ZIP directory";
        return false;
    }
    // A comment is at most 65,535 bytes, so the end record must start within the last 65,557
    // bytes; a smaller file is read whole.
    const std::uint64_t tailSize = std::min<std::uint64_t>(fileSize, endSize + commentMost);
    std::string tail;
    if (!ReadExactly(in, fileSize - tailSize, tail, static_cast<std::size_t>(tailSize), why)) {
        return false;
    }
    const std::size_t at = FindEnd(tail);
    if (at == std::string_view::npos) {
        why = "the file is truncated, or no ZIP archive: the end of its directory is not there";
        return false;
    }
    const std::uint64_t endOffset = fileSize - tailSize + at;
    const std::string_view end = std::string_view(tail).substr(at, endSize);
    const std::uint16_t disk = Field16(end, 4);
    const std::uint16_t directoryDisk = Field16(end, 6);
    const std::uint16_t onDisk = Field16(end, 8);
    // The members go in the order entries, offset, size, limit, while the record has the size (at
    // 12) before the offset (at 16).
    d = {Field16(end, 10), Field32(end, 16), Field32(end, 12), endOffset};
    const bool full = disk == full16 || directoryDisk == full16 || onDisk == full16 || d.entries == full16 ||
                      d.size == full32 || d.offset == full32;
    // ZIP64's locator stands just before the end record; where the fields
    // are full and it is not there, they mean what they say.
    std::string locator;
    if (full && endOffset >= locatorSize && !ReadExactly(in, endOffset - locatorSize, locator, locatorSize, why)) {
        return false;
    }
    // The length test is repeated because locator stays empty where the read above was skipped,
    // and Field32 does not check its bounds.
    if (full && endOffset >= locatorSize && Field32(locator, 0) == locatorSignature) {
        const std::uint64_t end64Offset = Field64(locator, 8);
        if (Field32(locator, 4) != 0 || Field32(locator, 16) > 1) {
            why = "the archive is split across several files, which is not read";
            return false;
        }
        std::string end64;
        // The record must end by the start of the locator. The order of the tests matters: the
        // signature is looked at only once all 56 bytes have been read.
        if (!Fits(end64Offset, end64Size, endOffset - locatorSize) ||
            !ReadExactly(in, end64Offset, end64, end64Size, why) || Field32(end64, 0) != end64Signature) {
            why = "the ZIP64 end of its directory is not where its locator says";
            return false;
        }
        if (Field32(end64, 16) != 0 || Field32(end64, 20) != 0) {
            why = "the archive is split across several files, which is not read";
            return false;
        }
        if (Field64(end64, 24) != Field64(end64, 32)) {
            why = "the ZIP64 end of its directory gives two numbers of entries";
            return false;
        }
        // The ZIP64 record's values replace all those of the end record, not just the full ones.
        // The limit moves back as well, since the directory has to end before the ZIP64 record
        // rather than before the end record.
        d = {Field64(end64, 32), Field64(end64, 48), Field64(end64, 40), end64Offset};
        return true;
    }
    if (disk != 0 || directoryDisk != 0) {
        why = "the archive is split across several files, which is not read";
        return false;
    }
    // Reached where no ZIP64 locator was found. In an archive of one file, the entries on this
    // disk are all the entries there are.
    if (onDisk != d.entries) {
        why = "the end of its directory gives two numbers of entries";
        return false;
    }
    return true;
}

// The sizes and offset a central entry leaves full, from its ZIP64 extra
// field, in the order the format sets. Without one, full fields mean what
// they say, where the extra fields are whole.
bool ReadZip64(std::string_view extra, ZipEntry& e, bool fullSize, bool fullCompressed, bool fullOffset)
{
    std::size_t at = 0;
    // Each extra field is a two-byte id, a two-byte length and that many bytes of data. Fields
    // with another id are stepped over by their length, and the first ZIP64 one settles the
    // answer.
    while (at + 4 <= extra.size()) {
        const std::uint16_t id = Field16(extra, at);
        const std::size_t length = Field16(extra, at + 2);
        at += 4;
        if (length > extra.size() - at) {
            return false;
        }
        if (id == zip64Extra) {
            const std::string_view data = extra.substr(at, length);
            std::size_t next = 0;
            for (auto [full, value] : {std::pair{fullSize, &e.size}, std::pair{fullCompressed, &e.compressed},
                                       std::pair{fullOffset, &e.offset}}) {
                // The ZIP64 field holds values only for what was full, so next moves on only for
                // those. Where the size and the offset are full but the compressed size is not,
                // the size is at 0 and the offset at 8, not at 16.
                if (full) {
                    if (next + 8 > data.size()) {
                        return false;
                    }
                    *value = Field64(data, next);
                    next += 8;
                }
            }
            return true;
        }
        at += length;
    }
    // No ZIP64 field was found. One to three bytes left over, too few for another field's header,
    // are let pass where nothing was full, but not where a full value depended on reading the
    // fields to their end.
    return !(fullSize || fullCompressed || fullOffset) || at == extra.size();
}

bool ReadEntries(std::string_view directory, std::vector<ZipEntry>& entries, std::string& why)
{
    std::size_t at = 0;
    while (at < directory.size()) {
        // Entries stand back to back, so each must start exactly where the one before ended. The
        // length is tested first, so that Field32 stays inside the directory.
        if (directory.size() - at < centralSize || Field32(directory, at) != centralSignature) {
            why = "its directory is damaged: entry " + std::to_string(entries.size() + 1) + " is not an entry";
            return false;
        }
        const std::string_view header = directory.substr(at, centralSize);
        const std::size_t nameLength = Field16(header, 28);
        const std::size_t extraLength = Field16(header, 30);
        const std::size_t commentLength = Field16(header, 32);
        // The three lengths are 16-bit numbers, so their sum cannot overflow. Subtracting
        // centralSize cannot wrap either, after the test above.
        if (directory.size() - at - centralSize < nameLength + extraLength + commentLength) {
            why = "its directory is damaged: entry " + std::to_string(entries.size() + 1) + " runs past its end";
            return false;
        }
        ZipEntry e;
        e.name = directory.substr(at + centralSize, nameLength);
        e.encrypted = (Field16(header, 8) & 1U) != 0;
        e.method = Field16(header, 10);
        e.crc = Field32(header, 16);
        e.compressed = Field32(header, 20);
        e.size = Field32(header, 24);
        e.offset = Field32(header, 42);
        const std::string_view extra = directory.substr(at + centralSize + nameLength, extraLength);
        // The three flags are worked out from the 32-bit values before the call, which may then
        // overwrite those values with the 64-bit ones.
        if (!ReadZip64(extra, e, e.size == full32, e.compressed == full32, e.offset == full32)) {
            why = "its directory is damaged: the extra fields of " + Quoted(e.name) + " run past their end";
            return false;
        }
        if (Field16(header, 34) != 0 && Field16(header, 34) != full16) {
            why = "the archive is split across several files, which is not read";
            return false;
        }
        // Open checks the number that the end record states; this bounds the entries really there.
        // A 16 MiB directory has room for over 360,000 entries of 46 bytes, whatever its end
        // record claims.
        if (entries.size() == entriesMost) {
            why = "its directory lists more than 100,000 entries, which no spreadsheet has";
            return false;
        }
        entries.push_back(std::move(e));
        at += centralSize + nameLength + extraLength + commentLength;
    }
    return true;
}

// Every entry's local header and data before the directory, none over
// another's (as the archives that inflate one entry many times over lay
// them out), and no name twice.
bool CheckEntries(const std::vector<ZipEntry>& entries, std::uint64_t directoryOffset, std::string& why)
{
    std::vector<const ZipEntry*> order;
    order.reserve(entries.size());
    for (const ZipEntry& e : entries) {
        // The first test proves that the offset, the local header and the name end by
        // directoryOffset, so the sum in the second test cannot overflow.
        if (!Fits(e.offset, localSize + e.name.size(), directoryOffset) ||
            !Fits(e.offset + localSize + e.name.size(), e.compressed, directoryOffset)) {
            why = "its directory puts " + Quoted(e.name) + " where the entries cannot be";
            return false;
        }
        order.push_back(&e);
    }
    std::sort(order.begin(), order.end(), [](const ZipEntry* a, const ZipEntry* b) { return a->offset < b->offset; });
    // Once sorted by offset, comparing neighbours is enough: if each entry ends by the start of
    // the next, it ends before all later ones too. An entry at 0 with a 5-byte name and 100
    // compressed bytes ends at 135, so the next may start at 135 but not at 134. Two entries at
    // one offset fail as well, since a local header alone takes 30 bytes.
    for (std::size_t i = 1; i < order.size(); ++i) {
        const ZipEntry& e = *order[i - 1];
        if (e.offset + localSize + e.name.size() + e.compressed > order[i]->offset) {
            why = "its directory puts " + Quoted(order[i]->name) + " inside " + Quoted(e.name);
            return false;
        }
    }
    std::sort(order.begin(), order.end(),
              [](const ZipEntry* a, const ZipEntry* b) { return NameBefore(a->name, b->name); });
    // Names that differ only in ASCII case now stand side by side. They count as one name because
    // Zip::Find ignores case and could not tell them apart.
    for (std::size_t i = 1; i < order.size(); ++i) {
        if (SameName(order[i - 1]->name, order[i]->name)) {
            why = "its directory names " + Quoted(order[i]->name) + " twice";
            return false;
        }
    }
    return true;
}

// Words for the message in Start, which accepts stored (0) and deflated (8) entries before it
// would ask for their names.
std::string MethodName(std::uint16_t method)
{
    switch (method) {
    case 1:
        return "shrunk";
    case 6:
        return "imploded";
    case 9:
        return "Deflate64";
    case 12:
        return "bzip2";
    case 14:
        return "LZMA";
    case 93:
        return "Zstandard";
    case 95:
        return "xz";
    case 98:
        return "PPMd";
    case 99:
        return "WinZip's AES encryption";
    default:
        return "an unknown method";
    }
}

// zlib takes and gives bytes as unsigned char.
Bytef* Bytes(char* p)
{
    return reinterpret_cast<Bytef*>(p);  // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast)
}

}  // namespace

// Each check makes the next step possible: the count and size are bounded before the directory is
// read into memory, and its place is checked before it is read. On failure why says the reason and
// entries is left empty, so no half-read directory can be searched.
bool Zip::Open(const InputFile& in, std::string& why)
{
    entries.clear();
    Directory d;
    if (!FindDirectory(in, d, why)) {
        return false;
    }
    if (d.entries > entriesMost) {
        why = "its directory lists " + std::to_string(d.entries) + " entries, more than the 100,000 a spreadsheet may have";
        return false;
    }
    if (d.size > directoryMost) {
        why = "its directory takes " + std::to_string(d.size) + " bytes, more than the 16 MiB a spreadsheet's may";
        return false;
    }
    if (!Fits(d.offset, d.size, d.limit)) {
        why = "its directory is not where the end of the file says: the file is truncated or damaged";
        return false;
    }
    std::string directory;
    if (!ReadExactly(in, d.offset, directory, static_cast<std::size_t>(d.size), why) ||
        !ReadEntries(directory, entries, why)) {
        entries.clear();
        return false;
    }
    // ReadEntries goes by the directory's bytes and not by the stated count, so the two are
    // compared here.
    if (entries.size() != d.entries) {
        why = "its directory holds " + Count(entries.size(), "entry", "entries") + " where its end says " +
              std::to_string(d.entries) + ": the file is damaged";
        entries.clear();
        return false;
    }
    if (!CheckEntries(entries, d.offset, why)) {
        entries.clear();
        return false;
    }
    return true;
}

// Looks at the entries in turn, ignoring ASCII case. At most one can match, as CheckEntries
// refuses a name given twice. The pointer leads into entries, so the next Open makes it invalid;
// it is null where no entry has the name.
const ZipEntry* Zip::Find(std::string_view name) const
{
    for (const ZipEntry& e : entries) {
        if (SameName(e.name, name)) {
            return &e;
        }
    }
    return nullptr;
}

// The entry's state between reads: where its compressed bytes are, the
// piece of them read, what has been handed out and its CRC so far.
struct ZipReader::Inflater {
public:
    Inflater(const InputFile& in, ZipEntry entry) : in(&in), entry(std::move(entry)) {}
    // Neither copied nor moved: zlib's inflate state keeps a pointer back to its z_stream, and a
    // second owner would end the same stream twice.
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
    Inflater(Inflater&&) = delete;
    Inflater& operator=(Inflater&&) = delete;
    ~Inflater()
    {
        if (inflating) {
            inflateEnd(&stream);
        }
    }

    bool Read(std::string& out, std::size_t most, bool& done, std::string& why);

private:
    bool Start(std::string& why);
    bool Stored(std::string& out, std::size_t most, std::string& why);
    bool Deflated(std::string& out, std::size_t most, std::string& why);
    bool Refill(std::string& why);
    bool Inflated(int said, std::string& why);
    bool Finish(std::string& why);
    // Keeps the fault as well as reporting it, so that every later Read gives the same reason
    // again instead of going on from a broken state.
    bool Fail(const std::string& what, std::string& why)
    {
        fault = Quoted(entry.name) + ": " + what;
        why = fault;
        return false;
    }

    // Held by pointer, so the file must outlive the reader; the entry is a copy of its own.
    const InputFile* in;
    ZipEntry entry;
    // Zeroed, as inflateInit2 needs: null allocators make zlib use its defaults, and there is no
    // input yet.
    z_stream stream{};
    bool started = false;
    // Set only once inflateInit2 has succeeded, so that the destructor ends a stream only if one
    // was begun.
    bool inflating = false;
    bool finished = false;
    std::string fault;
    std::string piece;           // compressed bytes read, not yet inflated
    std::uint64_t next = 0;      // where the next compressed bytes are in the file
    std::uint64_t left = 0;      // compressed bytes not yet read
    std::uint64_t produced = 0;  // bytes handed out
    uLong crc = 0;
};

// Appends up to most bytes to out and may give fewer without being done. The CRC is compared only
// at the end of the entry, so bytes from earlier calls are confirmed only when done comes back
// true. After that, further calls add nothing and say done again. With most at 0 the entry is
// still opened and checked, but no data is read.
bool ZipReader::Inflater::Read(std::string& out, std::size_t most, bool& done, std::string& why)
{
    done = false;
    if (!fault.empty()) {
        why = fault;
        return false;
    }
    if (!started && !Start(why)) {
        return false;
    }
    if (!finished && most > 0 && !(entry.method == 0 ? Stored(out, most, why) : Deflated(out, most, why))) {
        return false;
    }
    done = finished;
    return true;
}

bool ZipReader::Inflater::Start(std::string& why)
{
    started = true;
    if (entry.encrypted) {
        return Fail("the entry is encrypted, which is not read", why);
    }
    if (entry.method != 0 && entry.method != Z_DEFLATED) {
        return Fail("compressed with method " + std::to_string(entry.method) + " (" + MethodName(entry.method) +
                        "), which is not read: only stored and deflated entries are",
                    why);
    }
    // The first test keeps the multiplication from overflowing. An entry of 2,000 compressed bytes
    // may state up to 2,000,000. For one of 500 bytes the ratio gives only 500,000, so the free
    // 1,048,576 applies instead.
    if (entry.compressed > std::numeric_limits<std::uint64_t>::max() / bombRatio ||
        entry.size > std::max(bombFree, entry.compressed * bombRatio)) {
        return Fail("inflates to " + std::to_string(entry.size) + " bytes from " + std::to_string(entry.compressed) +
                        ", more than a thousand times its size: a zip bomb, which is not read",
                    why);
    }
    if (entry.method == 0 && entry.size != entry.compressed) {
        return Fail("stored, yet its sizes differ: the directory is damaged", why);
    }
    std::string header;
    std::string said;
    if (!ReadExactly(*in, entry.offset, header, localSize, said)) {
        return Fail(said, why);
    }
    if (Field32(header, 0) != localSignature) {
        return Fail("its local header is not where the directory says: the file is damaged", why);
    }
    // The data follows the local header's own name and extra field, which
    // need not be as long as the directory's.
    next = entry.offset + localSize + Field16(header, 26) + Field16(header, 28);
    left = entry.compressed;
    // Checked again, although CheckEntries placed the entry, because next now rests on the lengths
    // in the local header.
    if (!Fits(next, left, in->Size())) {
        return Fail("the file is truncated", why);
    }
    crc = crc32(0, nullptr, 0);
    if (entry.method == Z_DEFLATED) {
        // Raw deflate: the archive has no zlib header around it.
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
            return Fail("zlib cannot start inflating it", why);
        }
        inflating = true;
    }
    return true;
}

bool ZipReader::Inflater::Stored(std::string& out, std::size_t most, std::string& why)
{
    // At most 64 KiB a call, so a caller wanting more must call again. An entry of no bytes gets a
    // size of 0 and goes straight on to Finish.
    const auto size = static_cast<std::size_t>(std::min<std::uint64_t>({left, most, pieceMost}));
    const std::size_t was = out.size();
    out.resize(was + size);
    std::size_t got = 0;
    std::string said;
    if (!in->ReadAt(next, out.data() + was, size, got, said)) {
        out.resize(was);
        return Fail(said, why);
    }
    out.resize(was + got);
    if (got < size) {
        return Fail("the file is truncated", why);
    }
    crc = crc32(crc, Bytes(out.data() + was), static_cast<uInt>(got));
    next += got;
    left -= got;
    produced += got;
    return left > 0 || Finish(why);
}

// To be called only when the stream has used up its input: next_in points into piece, and resizing
// or refilling it would destroy bytes not yet inflated.
bool ZipReader::Inflater::Refill(std::string& why)
{
    piece.resize(static_cast<std::size_t>(std::min<std::uint64_t>(left, pieceMost)));
    std::size_t got = 0;
    std::string said;
    if (!in->ReadAt(next, piece.data(), piece.size(), got, said)) {
        return Fail(said, why);
    }
    if (got < piece.size()) {
        return Fail("the file is truncated", why);
    }
    next += got;
    left -= got;
    stream.next_in = Bytes(piece.data());
    stream.avail_in = static_cast<uInt>(got);
    return true;
}

bool ZipReader::Inflater::Deflated(std::string& out, std::size_t most, std::string& why)
{
    // room is at least 1, as produced cannot pass entry.size without a fault. With all 10 bytes of
    // a 10-byte entry out, room is 1: inflate can then either report the end of the stream or give
    // an eleventh byte, which Inflated refuses. The 1 is added after the cap of pieceMost - 1, so
    // it cannot overflow.
    for (std::size_t handed = 0; handed < most && !finished;) {
        // With no input left at all, inflate is still called, as it may hold output that had no
        // room before. Once it has nothing more to give, it answers Z_BUF_ERROR.
        if (stream.avail_in == 0 && left > 0 && !Refill(why)) {
            return false;
        }
        // One byte past what the directory says, to see whether it comes.
        const auto room = static_cast<std::size_t>(
            std::min<std::uint64_t>(most - handed, std::min<std::uint64_t>(entry.size - produced, pieceMost - 1) + 1));
        const std::size_t was = out.size();
        out.resize(was + room);
        // Set anew on each round, because growing out may have moved its buffer.
        stream.next_out = Bytes(out.data() + was);
        stream.avail_out = static_cast<uInt>(room);
        const int said = inflate(&stream, Z_NO_FLUSH);
        const std::size_t got = room - stream.avail_out;
        // Cut back to what inflate really wrote before its answer is looked at, so out keeps no
        // filler bytes, even on a fault.
        out.resize(was + got);
        crc = crc32(crc, Bytes(out.data() + was), static_cast<uInt>(got));
        produced += got;
        handed += got;
        if (!Inflated(said, why)) {
            return false;
        }
    }
    return true;
}

// What inflate's answer means for the entry.
bool ZipReader::Inflater::Inflated(int said, std::string& why)
{
    // Comes before the answer itself, as even a stream that ends cleanly is refused if it gave too
    // much.
    if (produced > entry.size) {
        return Fail("inflates to more than the " + std::to_string(entry.size) + " bytes the directory says", why);
    }
    switch (said) {
    case Z_OK:
        return true;
    case Z_STREAM_END:
        return Finish(why);
    case Z_DATA_ERROR:
        return Fail(std::string("its deflated data is damaged (") + (stream.msg != nullptr ? stream.msg : "zlib") + ")",
                    why);
    case Z_MEM_ERROR:
        return Fail("there is not memory enough to inflate it", why);
    case Z_BUF_ERROR:
        // No progress: the stream wants more than the directory gave it.
        if (stream.avail_in == 0 && left == 0) {
            return Fail("its deflated data ends before the entry does: the directory's sizes are wrong", why);
        }
        return Fail("zlib cannot inflate it", why);
    default:
        return Fail("zlib cannot inflate it", why);
    }
}

bool ZipReader::Inflater::Finish(std::string& why)
{
    // Also what ends the loop in Deflated. A check that fails below records a fault, which Read
    // looks at before finished.
    finished = true;
    if (produced != entry.size) {
        return Fail("inflates to " + std::to_string(produced) + " bytes where the directory says " +
                        std::to_string(entry.size),
                    why);
    }
    // Compressed bytes may remain in two places: left counts those still in the file, avail_in
    // those read into piece but not used. For a stored entry both this check and the one above
    // hold already, so only the CRC can fail.
    if (left > 0 || stream.avail_in > 0) {
        return Fail("its deflated data ends within the " + std::to_string(entry.compressed) +
                        " bytes the directory gives it",
                    why);
    }
    if (crc != entry.crc) {
        return Fail("its CRC is not what the directory says: the entry is damaged", why);
    }
    return true;
}

// The Inflater lives on the heap, so moving a reader hands it over without changing its address,
// which zlib relies on. A reader that has been moved from must not be read.
ZipReader::ZipReader(const InputFile& in, const ZipEntry& entry) : inflater(std::make_unique<Inflater>(in, entry)) {}
ZipReader::ZipReader(ZipReader&& other) noexcept = default;
ZipReader& ZipReader::operator=(ZipReader&& other) noexcept = default;
ZipReader::~ZipReader() = default;

bool ZipReader::Read(std::string& out, std::size_t most, bool& done, std::string& why)
{
    return inflater->Read(out, most, done, why);
}

}  // namespace csv
