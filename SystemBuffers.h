#pragma once

// The program's stream buffers over the system's own calls, and with them
// everything the program does differently on Windows: FileBuffer reads the
// data file with open/read/close (_open/_read/_close on Windows), and
// OutputBuffer writes standard output with write (_write, whose text mode
// ends Windows' lines in CR LF). With the C++ library's buffers left out of
// both paths, every library reads and writes alike.

#include <cassert>
#include <climits>
#include <cstddef>
#include <streambuf>
#include <string>
#include <string_view>

#include "FloatText.h"

// The data file's bytes: each refill hands on what is there, not waiting for
// more than it needs (data from a pipe arrives as it comes): a plain file's
// refill is one read, a UTF-16 file's reads until it has a whole unit, and
// the open reads until it knows whether a mark starts the file. A failed
// read is recorded, not thrown or taken for the end. A file that starts with
// a UTF-16 mark is handed on as the same text in UTF-8 would read: a
// character past ASCII becomes a byte that is no number, as its UTF-8 bytes
// are. Before an open and after a close it holds nothing and reads nothing.
class FileBuffer : public std::streambuf {
public:
    FileBuffer() { Hold(0, 0); }
    FileBuffer(const FileBuffer&) = delete;
    FileBuffer(FileBuffer&&) = delete;
    FileBuffer& operator=(const FileBuffer&) = delete;
    FileBuffer& operator=(FileBuffer&&) = delete;
    ~FileBuffer() override;

    // Opens name, closing any file opened before, and reads the first bytes,
    // skipping a UTF-8 mark and taking the byte order from a UTF-16 one.
    // False when the name cannot be opened or its first read fails, as a
    // directory's does.
    bool Open(const std::string& name);
    // Harmless when the file is already closed.
    void Close();
    // Whether the system failed a read since the file was opened; a failed
    // first read also makes Open return false.
    [[nodiscard]] bool Failed() const { return failed; }

    // The bytes read and not yet taken, for a reader that takes them in
    // place.
    [[nodiscard]] NulEnded Held() const { return buf.From(gptr()); }
    // Takes n of the bytes held.
    void Take(std::size_t n)
    {
        assert(n <= static_cast<std::size_t>(egptr() - gptr()));
        gbump(static_cast<int>(n));
    }

protected:
    int_type underflow() override;

private:
    enum class Encoding { bytes, utf16le, utf16be };

    void Hold(std::size_t from, std::size_t to);
    std::size_t ReadSome(std::size_t from);
    std::size_t Decode(std::size_t from, std::size_t to);

    int fd = -1;
    bool failed = false;
    Encoding encoding = Encoding::bytes;
    // A UTF-16 file's byte whose other half has not been read yet.
    bool halfPending = false;
    char half = 0;
    // 64 KiB, chosen by measurement: a number of 64 MiB digits, where reading
    // is all the work, took the least time with it, and larger reads gained
    // nothing. A year of data fits in one read. Take moves by an int.
    static constexpr std::size_t readSize = 65536;
    static_assert(readSize <= INT_MAX);
    NulEndedBuffer<readSize> buf;
};

// Standard output, holding nothing back: whatever the stream hands it goes
// out in one write at once, so a line written whole arrives whole as it is
// made. A short write is continued and one a signal interrupted is retried;
// a failed one is recorded, and every later write fails at once.
class OutputBuffer : public std::streambuf {
public:
    OutputBuffer() = default;
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer(OutputBuffer&&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;
    OutputBuffer& operator=(OutputBuffer&&) = delete;
    ~OutputBuffer() override = default;

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int_type overflow(int_type c) override;

private:
    bool failed = false;
};

// std::cout through an OutputBuffer for as long as this lives; the library's
// own buffer is put back when it ends: when the scope is left by a return
// or by an exception that is caught beyond it.
class StandardOutput {
public:
    StandardOutput();
    StandardOutput(const StandardOutput&) = delete;
    StandardOutput(StandardOutput&&) = delete;
    StandardOutput& operator=(const StandardOutput&) = delete;
    StandardOutput& operator=(StandardOutput&&) = delete;
    ~StandardOutput();

private:
    OutputBuffer out;
    std::streambuf* library;
};

// Hands text to standard output's buffer. If it cannot be written, nothing
// more can be delivered: says so and ends the process with status 1.
void WriteOut(std::string_view text);
