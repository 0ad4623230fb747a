#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <streambuf>
#include <string>

// Whether the last read produced a number.
enum Statusz : std::uint32_t { norm = 0, abnorm = 1 };

// The data file's bytes, read with the system's own calls, so that every C++
// library reads it alike: each refill hands on what one read returned (data
// from a pipe arrives as it comes), and a failed read is recorded, not thrown
// or taken for the end. A file that starts with a UTF-16 mark is handed on as
// the same text in UTF-8 would read: a character past ASCII becomes a byte
// that is no number, as its UTF-8 bytes are. The buffer is left unset, as
// each read fills what it hands on.
class FileBuffer : public std::streambuf {  // NOLINT(cppcoreguidelines-pro-type-member-init)
public:
    FileBuffer() = default;  // NOLINT(cppcoreguidelines-pro-type-member-init)
    FileBuffer(const FileBuffer&) = delete;
    FileBuffer(FileBuffer&&) = delete;
    FileBuffer& operator=(const FileBuffer&) = delete;
    FileBuffer& operator=(FileBuffer&&) = delete;
    ~FileBuffer() override;

    // Opens name and reads the first bytes, skipping a UTF-8 mark and taking
    // the byte order from a UTF-16 one. False when the name cannot be opened
    // or its first read fails, as a directory's does.
    bool Open(const std::string& name);
    // Harmless when the file is already closed.
    void Close();
    // Whether the system failed a read after the first.
    [[nodiscard]] bool Failed() const { return failed; }

protected:
    int_type underflow() override;

private:
    enum class Encoding { bytes, utf16le, utf16be };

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
    // nothing. A year of data fits in one read.
    std::array<char, 65536> buf;
};

// The data file, handed out one number per read.
class Infile {
public:
    Infile() = default;

    // Opens fname for reading; if it cannot be read, says so and ends the process with status 1.
    void Nyit(std::string fname);

    // Takes the next number into df; sf says whether there was one. If the
    // file cannot be read on, says so and ends the process with status 1.
    void Read(float& df, Statusz& sf);

    void Zar();

private:
    // The stream keeps the read state; its buffer, declared first so that it
    // outlives the stream, is the file.
    FileBuffer b;
    std::istream f{&b};
};
