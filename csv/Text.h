#pragma once

// Text as files and systems hold it, made the UTF-8 the rest of the program
// works in: a file's bytes in UTF-8, UTF-16 or a code page; Windows' UTF-16
// arguments, paths and console; and names compared as a reader sees them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace csv {

enum class Encoding {
    automatic,  // UTF-8 or UTF-16 by their marks and bytes, else the fallback
    utf8,
    utf16,      // by its mark, little-endian without one
    utf16le,
    utf16be,
    windows1250,
    windows1252,
    iso88591,
    iso88592,
    iso885915,
    macintosh,
};

// The encoding a name for --encoding stands for, in any case, or nothing.
std::optional<Encoding> EncodingNamed(std::string_view name);
// Its usual name, as messages give it.
std::string_view NameOf(Encoding encoding);
// The names --encoding takes, for the message that refuses another.
std::string_view EncodingNames();
// The encoding of a Windows code page (GetACP), or automatic where the
// program has no table for it.
Encoding OfCodePage(unsigned number);

void AppendUtf8(std::string& out, char32_t c);
bool IsUtf8(std::string_view bytes);
// Where the first byte that is not UTF-8 stands; npos for none.
std::size_t FirstNotUtf8(std::string_view bytes);

// A file's bytes to UTF-8, a piece at a time. Without an encoding named,
// a UTF-8 or UTF-16 mark says which; UTF-16 without one is known by its
// zero bytes; the rest is UTF-8, or, from the first byte that is not, the
// fallback (on Windows the system's code page). With no fallback such
// bytes pass through as they are: text that holds them is not shown, but
// named as needing --encoding.
class Decoder {
public:
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): every caller names both
    Decoder(Encoding given, Encoding fallback) : encoding(given), fallback(fallback) {}

    // Appends the text of the next bytes to out; last says none follow.
    // False where they cannot be text in the encoding, Fault saying why.
    bool Decode(std::string_view bytes, bool last, std::string& out);
    [[nodiscard]] const std::string& Fault() const { return fault; }
    // The encoding found: automatic while the bytes are ASCII.
    [[nodiscard]] Encoding Reading() const { return encoding; }
    // Whether bytes passed through that are not UTF-8.
    [[nodiscard]] bool Raw() const { return raw; }

private:
    bool Detect(std::string_view& bytes, bool last);
    bool Utf8(std::string_view bytes, std::string& out);
    bool Utf8Tail(std::string_view rest, std::string& out);
    bool NotUtf8(std::string_view bytes, std::size_t i);
    bool Utf16(std::string_view bytes, bool last, std::string& out);
    bool OneByteText(std::string_view bytes, std::size_t i);
    void Table(std::string_view bytes, std::string& out) const;

    Encoding encoding;
    Encoding fallback;
    bool detected = false;
    bool multibyte = false;  // a character past ASCII read as UTF-8
    bool raw = false;
    std::string held;        // bytes of a character a piece ended inside
    char16_t high = 0;       // a UTF-16 high surrogate awaiting its pair
    std::size_t asciiRun = 0;  // UTF-16 units of two printable ASCII bytes in a row
    std::uint64_t offset = 0;  // bytes taken so far, for messages
    std::string fault;         // why the bytes cannot be text
};

// UTF-16 from UTF-8, a byte that is not UTF-8 as U+FFFD; and back, a lone
// surrogate as U+FFFD. Windows' arguments, paths and console are UTF-16.
std::u16string Utf16Of(std::string_view utf8);
std::string Utf8Of(std::u16string_view utf16);

// A name as two are compared: the same letters in another case, or with
// their accents composed or apart, fold to the same text.
std::string Folded(std::string_view utf8);

// The name with control characters shown as \t, \n or \xHH, and bytes
// that are not UTF-8 the same, so that a message never garbles a console.
std::string Printable(std::string_view text);

}  // namespace csv
