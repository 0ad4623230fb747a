#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <functional>
#include <ios>
#include <streambuf>
#include <string>
#include <string_view>

// Floats to and from decimal text, as GNU's libstdc++ streams convert them in
// the classic locale, with integer arithmetic only, so that every build, x87
// or SSE, and every C++ library gives the same results.

// Takes one number from in as libstdc++'s `in_stream >> df` does, and returns
// the state bits that extraction would set. (LLVM's libc++ differs on texts
// such as "inf", "nan" and "0x10", and on values out of range:
// tests/reader_check.h lists them.) It reads one character at a time, so a
// number of any length needs no more memory, and the character that stops the
// number stays in the buffer.
std::ios_base::iostate Scan(std::streambuf& in, float& df);

// Bytes in memory with a NUL after the last, which ends any number, so that
// a reader of them needs no other bound. Made only where that NUL is sure:
// from a std::string that outlives it, which keeps one after its characters,
// and by NulEndedBuffer for the bytes it holds. Like a std::string_view, it
// is good for as long as what it views stands unchanged: the string neither
// changed nor gone, the buffer neither written again nor holding anew (for a
// FileBuffer's Held(): until its next Take, refill, Open or Close). Debug
// builds check at each use that the NUL still stands.
class NulEnded {
public:
    // Implicit, as a string is such bytes.
    NulEnded(const std::string& s) : first(s.data()), nul(s.data() + s.size()) {}
    // A temporary's bytes would be gone before they are read.
    NulEnded(std::string&&) = delete;
    NulEnded(const std::string&&) = delete;

    [[nodiscard]] const char* data() const
    {
        assert(Intact());
        return first;
    }
    // Where the NUL stands, just past the bytes.
    [[nodiscard]] const char* end() const
    {
        assert(Intact());
        return nul;
    }
    [[nodiscard]] std::size_t size() const { return static_cast<std::size_t>(nul - first); }
    [[nodiscard]] std::string_view view() const
    {
        assert(Intact());
        return {first, size()};
    }
    // The bytes after the first n, which the same NUL follows: none when n
    // is past them all.
    [[nodiscard]] NulEnded Drop(std::size_t n) const
    {
        n = n < size() ? n : size();
        return {first + n, nul};
    }

private:
    template <std::size_t N>
    friend class NulEndedBuffer;
    // Two places, not a place and a count: the reader wants where the
    // bytes end, and a buffer makes a view by a comparison alone.
    NulEnded(const char* f, const char* n) : first(f), nul(n) {}  // NOLINT(bugprone-easily-swappable-parameters): private, for Drop and the buffer

    [[nodiscard]] bool Intact() const { return *nul == '\0'; }

    const char* first;
    const char* nul;
};

// Bytes being written, as NulEndedBuffer's Room hands them out: debug
// builds check that each place written or read lies within them.
class RoomBytes {
public:
    RoomBytes(char* p, std::size_t n) : bytes(p), count(n) {}

    char& operator[](std::size_t i) const
    {
        assert(i < count);
        return bytes[i];
    }
    // Those from i on, for a read to fill.
    [[nodiscard]] char* From(std::size_t i) const
    {
        assert(i <= count);
        return bytes + i;
    }
    // The first n, as they stand.
    [[nodiscard]] std::string_view First(std::size_t n) const
    {
        assert(n <= count);
        return {bytes, n};
    }

private:
    char* bytes;
    // Read only by the checks, which release builds leave out.
    [[maybe_unused]] std::size_t count;
};

// Room for N bytes, with a NUL kept after those it holds. The room is
// written only between Room and Hold, while it holds nothing, and no view
// is made of it then.
template <std::size_t N>
class NulEndedBuffer {
public:
    static constexpr std::size_t room = N;

    // Holds nothing. The room is left unset, for start-up's sake: what is
    // held is always written first.
    NulEndedBuffer() { bytes[0] = '\0'; }  // NOLINT(cppcoreguidelines-pro-type-member-init)
    // It knows where in itself its bytes end.
    NulEndedBuffer(const NulEndedBuffer&) = delete;
    NulEndedBuffer(NulEndedBuffer&&) = delete;
    NulEndedBuffer& operator=(const NulEndedBuffer&) = delete;
    NulEndedBuffer& operator=(NulEndedBuffer&&) = delete;
    ~NulEndedBuffer() = default;

    // The room, N bytes, to write what is held next. Until Hold it holds
    // nothing, and what was made of it before is stale.
    [[nodiscard]] RoomBytes Room()
    {
        end = &none;
        return {bytes.data(), N};
    }
    // Holds the first n bytes and puts the NUL after them. Returns where they
    // start, for a stream buffer's get area, which is read, not written.
    char* Hold(std::size_t n)
    {
        assert(n <= N);
        bytes[n] = '\0';
        end = bytes.data() + n;
        return bytes.data();
    }
    [[nodiscard]] NulEnded Held() const { return From(bytes.data()); }
    // Those of them from p on: none when p lies past them, as Drop gives,
    // and none of the room while it is being written.
    [[nodiscard]] NulEnded From(const char* p) const
    {
        assert(end != &none && bytes.data() <= p && p <= end);
        // While the room is written, every place in it lies past none.
        return {std::less<>()(end, p) ? end : p, end};
    }

private:
    // A NUL that no write reaches. Declared before the room, it lies below
    // every place in it, as a later member lies above an earlier one.
    const char none = '\0';
    std::array<char, N + 1> bytes;  // and the NUL
    // Where the held bytes end; none while the room is being written.
    const char* end = bytes.data();
};

// The usual number, a daily value, read in place: an optional sign and up to
// 19 digits with at most one point among them, with whitespace before it and,
// within the text, a character after it that ends it. Returns the characters
// it took, whitespace included, having set df as Scan would, with no state bit
// to set. Returns 0 for any other text, or one that may go on past its end,
// leaving df for Scan. It never reads past the NUL.
std::size_t ScanPlain(NulEnded text, float& df);

// The longest text Format writes ("-1.23457e-38"), and the room it needs
// from where it starts: it may write past the end of a shorter text, though
// never past this room.
constexpr std::size_t formatLongest = 12;
constexpr std::size_t formatMax = 16;

// Writes v as an output stream writes a float by default: general notation
// with 6 significant digits, as "%.6g" does. Returns the end of the text.
char* Format(char* out, float v);
