#pragma once

// The file to read, or standard input, as the system hands out its bytes:
// no conversion of line ends, no Ctrl-Z taken for the end on Windows.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace csv {

// What names one file on the system, however it is reached.
struct Identity {
    std::uint64_t device = 0;
    std::uint64_t node = 0;
    bool known = false;
};

inline bool SameFile(const Identity& a, const Identity& b)
{
    return a.known && b.known && a.device == b.device && a.node == b.node;
}

// Why a system call failed, as the system says it (strerror), with the
// reasons Windows gives that the C library does not name.
std::string SystemError(int error);

class InputFile {
public:
    InputFile() = default;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    InputFile(InputFile&&) = delete;
    InputFile& operator=(InputFile&&) = delete;
    ~InputFile();

    // Opens name, or standard input for "-". False, with why, where it
    // cannot be read: a folder, a name that is not there.
    bool Open(const std::string& name, std::string& why);
    // Up to size bytes into to; got 0 at the end. False, with why, where
    // the system fails.
    bool Read(char* to, std::size_t size, std::size_t& got, std::string& why) const;
    [[nodiscard]] Identity Id() const { return id; }

    // The first bytes of the input, up to size, read ahead and handed out
    // again by Read: what kind of file it is (a ZIP package, an old binary
    // workbook, text).
    bool Peek(std::size_t size, std::string_view& head, std::string& why);
    // Whether ReadAt may be used: a regular file. Spool makes any input so,
    // standard input or a pipe copied into a temporary file that is gone
    // when the run ends.
    [[nodiscard]] bool Seekable() const;
    bool Spool(std::string& why);
    [[nodiscard]] std::uint64_t Size() const;
    // Up to size bytes from offset into to; got less only at the end.
    bool ReadAt(std::uint64_t offset, char* to, std::size_t size, std::size_t& got, std::string& why) const;

private:
    int fd = -1;
    bool owned = false;
    Identity id;
    // What Peek read ahead, and how much of it Read has handed out since.
    mutable std::string ahead;
    mutable std::size_t handed = 0;
};

}  // namespace csv
