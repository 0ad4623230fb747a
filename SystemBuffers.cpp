// How the program meets the system: the data file read and standard output
// written with the system's own calls. Every difference between Windows and
// the rest is here.

#include "SystemBuffers.h"

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <string_view>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

// Binary, so that Windows neither ends the data at a Ctrl-Z byte nor changes
// line ends: carriage returns are whitespace to the reader anyway. A 32-bit
// build opens files past 2 GiB too.
int SystemOpen(const std::string& name)
{
#ifdef _WIN32
    return _open(name.c_str(), _O_RDONLY | _O_BINARY);  // NOLINT(cppcoreguidelines-pro-type-vararg): no mode, as nothing is created
#else
    int flags = O_RDONLY | O_CLOEXEC;
#ifdef O_LARGEFILE
    flags |= O_LARGEFILE;
#endif
    return open(name.c_str(), flags);  // NOLINT(cppcoreguidelines-pro-type-vararg): no mode, as nothing is created
#endif
}

// Bytes read, 0 at the end, -1 on failure.
long SystemRead(int fd, char* p, std::size_t n)
{
#ifdef _WIN32
    return _read(fd, p, static_cast<unsigned>(n));
#else
    return static_cast<long>(read(fd, p, n));
#endif
}

void SystemClose(int fd)
{
#ifdef _WIN32
    _close(fd);
#else
    close(fd);
#endif
}

// Bytes written, -1 on failure. Windows' standard output is in text mode, so
// each line end goes out as CR LF; the count is of the bytes handed in.
long SystemWrite(int fd, const char* p, std::size_t n)
{
#ifdef _WIN32
    return _write(fd, p, static_cast<unsigned>(n));
#else
    return static_cast<long>(write(fd, p, n));
#endif
}

// The system's number for standard output.
constexpr int standardOutput = 1;

// What a character past ASCII becomes: a byte that cannot start or continue a
// number, nor be whitespace, as none of a UTF-8 character's bytes can.
constexpr char notAscii = '\x80';

// The byte-order marks a text file may start with.
constexpr std::string_view utf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view utf16leMark = "\xFF\xFE";
constexpr std::string_view utf16beMark = "\xFE\xFF";

// Whether the bytes read so far begin a mark without yet being all of it.
bool MayBecomeAMark(std::string_view head)
{
    constexpr std::array marks{utf8Mark, utf16leMark, utf16beMark};
    return std::any_of(marks.begin(), marks.end(),
                       [head](std::string_view mark) { return head.size() < mark.size() && mark.starts_with(head); });
}

}  // namespace

FileBuffer::~FileBuffer()
{
    Close();
}

bool FileBuffer::Open(const std::string& name)
{
    // Nothing of an earlier file carries over.
    Close();
    failed = false;
    encoding = Encoding::bytes;
    halfPending = false;
    // A FIFO's open waits for its writer, and a signal may interrupt the wait.
    do {
        fd = SystemOpen(name);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return false;
    }
    // The first read judges the name too: a directory opens but cannot be read.
    std::size_t n = ReadSome(0);
    if (failed) {
        Close();
        return false;
    }
    // A mark may come a byte at a time, through a pipe; wait for more only while
    // it can still be one.
    const RoomBytes room = buf.Room();
    while (n > 0 && MayBecomeAMark(room.First(n))) {
        const std::size_t more = ReadSome(n);
        if (more == 0) {
            break;
        }
        n += more;
    }
    const std::string_view head = room.First(n);
    std::size_t start = 0;
    if (head.starts_with(utf8Mark)) {
        start = utf8Mark.size();
    } else if (head.starts_with(utf16leMark)) {
        encoding = Encoding::utf16le;
    } else if (head.starts_with(utf16beMark)) {
        encoding = Encoding::utf16be;
    }
    if (encoding != Encoding::bytes) {
        // Both UTF-16 marks are two bytes.
        n = Decode(utf16leMark.size(), n);
    }
    Hold(start, n);
    return true;
}

void FileBuffer::Close()
{
    if (fd >= 0) {
        SystemClose(fd);
        fd = -1;
    }
    Hold(0, 0);
}

FileBuffer::int_type FileBuffer::underflow()
{
    if (fd < 0 || failed) {
        return traits_type::eof();
    }
    std::size_t n = 0;
    if (encoding == Encoding::bytes) {
        n = ReadSome(0);
    } else {
        // A unit needs two bytes: read until there is one, or the end.
        const RoomBytes room = buf.Room();
        while (n == 0) {
            std::size_t from = 0;
            if (halfPending) {
                room[0] = half;
                from = 1;
            }
            const std::size_t got = ReadSome(from);
            if (got == 0) {
                if (halfPending && !failed) {
                    // An odd last byte is no number.
                    halfPending = false;
                    room[0] = notAscii;
                    n = 1;
                }
                break;
            }
            n = Decode(0, from + got);
        }
    }
    Hold(0, n);
    return n == 0 ? traits_type::eof() : traits_type::to_int_type(*gptr());
}

// Hands on buf[from, to).
void FileBuffer::Hold(std::size_t from, std::size_t to)
{
    char* const base = buf.Hold(to);
    setg(base, base + from, base + to);
}

// Reads once into buf from the given place, again if a signal interrupted
// the read. Returns the bytes read: 0 at the end of the file, or on a
// failure, which it records.
std::size_t FileBuffer::ReadSome(std::size_t from)
{
    for (;;) {
        const long got = SystemRead(fd, buf.Room().From(from), readSize - from);
        if (got >= 0) {
            return static_cast<std::size_t>(got);
        }
        if (errno != EINTR) {
            failed = true;
            return 0;
        }
    }
}

// Turns the UTF-16 units in buf[from, to) into one byte each at the start of
// buf, in place: each byte goes no further than the unit it comes from. An
// odd byte at the end waits for the next read. Returns the bytes made.
std::size_t FileBuffer::Decode(std::size_t from, std::size_t to)
{
    const RoomBytes room = buf.Room();
    const bool little = encoding == Encoding::utf16le;
    const std::size_t units = (to - from) / 2;
    halfPending = (to - from) % 2 != 0;
    if (halfPending) {
        half = room[to - 1];
    }
    for (std::size_t i = 0; i < units; ++i) {
        const auto lo = static_cast<unsigned char>(room[from + 2 * i + (little ? 0 : 1)]);
        const auto hi = static_cast<unsigned char>(room[from + 2 * i + (little ? 1 : 0)]);
        room[i] = hi == 0 && lo < 0x80 ? static_cast<char>(lo) : notAscii;
    }
    return units;
}

// Writes until all n bytes are out, in one write unless the system takes
// fewer. Returns the bytes written: fewer than n, for good, once a write fails.
std::streamsize OutputBuffer::xsputn(const char* s, std::streamsize n)
{
    std::streamsize left = n;
    while (left > 0 && !failed) {
        const long put = SystemWrite(standardOutput, s, static_cast<std::size_t>(left));
        if (put > 0) {
            s += put;
            left -= put;
        } else if (put == 0 || errno != EINTR) {
            failed = true;
        }
    }
    return n - left;
}

OutputBuffer::int_type OutputBuffer::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof())) {
        return traits_type::not_eof(c);
    }
    const char ch = traits_type::to_char_type(c);
    return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
}

StandardOutput::StandardOutput() : library(std::cout.rdbuf(&out)) {}

StandardOutput::~StandardOutput()
{
    std::cout.rdbuf(library);
}

void WriteOut(std::string_view text)
{
    const auto n = static_cast<std::streamsize>(text.size());
    if (std::cout.rdbuf()->sputn(text.data(), n) != n) {
        std::cerr << "Irasi hiba\n";
        std::exit(1);
    }
}
