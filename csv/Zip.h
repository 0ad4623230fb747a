#pragma once

// A ZIP archive, as spreadsheets are saved in one: its directory read from
// its end (ZIP64 too), and an entry's bytes inflated a piece at a time with
// zlib, its sizes and CRC checked, so that no entry is ever held whole and
// a damaged or hostile archive stops with a reason.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Input.h"

namespace csv {

struct ZipEntry {
    std::string name;           // as the directory gives it: xl/worksheets/sheet1.xml
    std::uint64_t offset = 0;   // of its local header
    std::uint64_t compressed = 0;
    std::uint64_t size = 0;     // inflated
    std::uint32_t crc = 0;
    std::uint16_t method = 0;   // 0 stored, 8 deflated
    bool encrypted = false;
};

class Zip {
public:
    // Reads the directory of the archive in, which must be seekable. False,
    // with why, where it is damaged, truncated, lies about where its entries
    // are, or names an entry twice.
    bool Open(const InputFile& in, std::string& why);
    // The entry of that name, its ASCII letters in any case, as the part
    // names of a package are compared; nullptr where there is none.
    [[nodiscard]] const ZipEntry* Find(std::string_view name) const;
    [[nodiscard]] const std::vector<ZipEntry>& Entries() const { return entries; }

private:
    std::vector<ZipEntry> entries;
};

// One entry's bytes, inflated a piece at a time.
class ZipReader {
public:
    ZipReader(const InputFile& in, const ZipEntry& entry);
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;
    ZipReader(ZipReader&& other) noexcept;
    ZipReader& operator=(ZipReader&& other) noexcept;
    ~ZipReader();

    // Appends the next bytes of the entry to out, at most most of them;
    // done turns true once the whole entry has been read and its size and
    // CRC found right. False, with why naming the entry, where it cannot be
    // read: encrypted, a method other than stored or deflated, a truncated
    // file, sizes or a CRC that are not what the directory says, or an
    // entry that inflates past a thousand times its size (a zip bomb).
    bool Read(std::string& out, std::size_t most, bool& done, std::string& why);

private:
    struct Inflater;
    std::unique_ptr<Inflater> inflater;
};

}  // namespace csv
