// Decoding and encoding by hand, as the standard library offers none that
// is the same on every platform: UTF-8 checked as RFC 3629 says (no
// overlong forms, no surrogates), UTF-16 in either byte order, and the code
// pages from tables that tests/csv/tables.py proves against Python's.

#include "Text.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "Tables.h"

namespace csv {

namespace {

constexpr char32_t replacement = 0xFFFD;
// Above 0x10FFFF, the last Unicode character, so it cannot be mistaken for a decoded one.
constexpr char32_t invalid = 0xFFFFFFFF;

struct Named {
    std::string_view name;  // lower case, without '-' and '_'
    Encoding encoding;
};

// EncodingNamed compares its cleaned key with these names exactly, so a new name must be in lower
// case without '-' and '_', and the array's size must grow with it.
constexpr std::array<Named, 17> names{{
    {"utf8", Encoding::utf8},
    {"utf16", Encoding::utf16},
    {"utf16le", Encoding::utf16le},
    {"utf16be", Encoding::utf16be},
    {"windows1250", Encoding::windows1250},
    {"cp1250", Encoding::windows1250},
    {"windows1252", Encoding::windows1252},
    {"cp1252", Encoding::windows1252},
    {"iso88591", Encoding::iso88591},
    {"latin1", Encoding::iso88591},
    {"iso88592", Encoding::iso88592},
    {"latin2", Encoding::iso88592},
    {"iso885915", Encoding::iso885915},
    {"latin9", Encoding::iso885915},
    {"macintosh", Encoding::macintosh},
    {"macroman", Encoding::macintosh},
    {"mac", Encoding::macintosh},
}};

// Null for an encoding without a table. Table then takes each byte's value as the character's
// number, which is what ISO-8859-1 means.
const tables::CodePage* TableOf(Encoding e)
{
    switch (e) {
    case Encoding::windows1250:
        return &tables::windows1250;
    case Encoding::windows1252:
        return &tables::windows1252;
    case Encoding::iso88592:
        return &tables::iso88592;
    case Encoding::iso885915:
        return &tables::iso885915;
    case Encoding::macintosh:
        return &tables::macintosh;
    default:
        return nullptr;
    }
}

unsigned Byte(std::string_view s, std::size_t i)
{
    return static_cast<unsigned char>(s[i]);
}

// cut is kept apart from broken so that Utf8 can hold the bytes back until the next chunk brings
// the rest.
enum class Sequence { valid, broken, cut };

// Whether a UTF-8 character starts at i, and its length where it does.
// cut: what is there could begin one, but the bytes end first.
Sequence Utf8Sequence(std::string_view s, std::size_t i, std::size_t& length)
{
    const unsigned lead = Byte(s, i);
    // The range allowed for the second byte; some lead bytes narrow it, and later bytes use the
    // full 0x80 to 0xBF.
    unsigned low = 0x80;
    unsigned high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // After E0 a second byte below A0 would be an overlong form, and after ED one above 9F
        // would be a surrogate.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // After F0 a second byte below 90 would be overlong, and after F4 one above 8F would go
        // past 0x10FFFF.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        // Bytes 80 to BF cannot start a character, C0 and C1 could start just overlong ones, and
        // F5 and up would go past 0x10FFFF.
        return Sequence::broken;
    }
    // Bytes are checked in order, so a wrong byte gives broken even where the text ends soon
    // after: E2 41 is broken, E2 82 is cut.
    for (std::size_t k = 1; k < length; ++k) {
        if (i + k >= s.size()) {
            return Sequence::cut;
        }
        const unsigned b = Byte(s, i + k);
        if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF)) {
            return Sequence::broken;
        }
    }
    return Sequence::valid;
}

// The character at i, stepping past it; invalid, stepping one byte, where
// the bytes there are not UTF-8.
char32_t NextCharacter(std::string_view s, std::size_t& i)
{
    std::size_t length = 1;
    const unsigned lead = Byte(s, i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    // A cut sequence is invalid here too, as this reads whole texts with nothing to follow.
    // Stepping a single byte lets the next call start afresh on the byte after it.
    if (Utf8Sequence(s, i, length) != Sequence::valid) {
        ++i;
        return invalid;
    }
    // Takes the lead byte's own bits, five, four or three by length; each byte after adds six. E2
    // 82 AC gives 2, then 0x82, then 0x20AC.
    char32_t c = lead & (length == 2 ? 0x1FU : length == 3 ? 0x0FU : 0x07U);
    for (std::size_t k = 1; k < length; ++k) {
        c = (c << 6) | (Byte(s, i + k) & 0x3FU);
    }
    i += length;
    return c;
}

// Tests eight bytes at once for one outside ASCII. The caller must make sure that eight bytes
// remain from i. The copy avoids an unaligned read, and the machine's byte order does not matter,
// as the mask is the same for each byte.
bool HasHighBit(std::string_view s, std::size_t i)
{
    std::uint64_t word = 0;
    std::memcpy(&word, s.data() + i, sizeof word);
    return (word & 0x8080808080808080ULL) != 0;
}

// Two upper-case digits after 0x; Printable cuts the 0x off again. The value must fit in a byte,
// as its upper half is used as an index.
std::string Hex(unsigned byte)
{
    static constexpr std::string_view digits = "0123456789ABCDEF";
    return std::string("0x") + digits[byte >> 4] + digits[byte & 0xF];
}

// A letter's lower case, where the tables give one.
char32_t Lower(char32_t c)
{
    if (c < 0x80) {
        return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
    }
    const auto& t = tables::lowerCases;
    // The search needs lowerCases sorted by upper. It finds the first entry not below c, which may
    // be another letter's, so the match is checked before use.
    const auto* at = std::lower_bound(t.begin(), t.end(), c,
                                      [](const tables::LowerCase& e, char32_t key) { return e.upper < key; });
    return at != t.end() && at->upper == c ? at->lower : c;
}

// A letter and a combining mark as one character, or 0.
char32_t Composed(char32_t base, char32_t mark)
{
    const auto& t = tables::compositions;
    // Ordered by base, then mark, which the compositions table has to follow. As above, the entry
    // found may belong to another pair.
    const auto* at = std::lower_bound(t.begin(), t.end(), std::pair(base, mark),
                                      [](const tables::Composition& e, std::pair<char32_t, char32_t> key) {
                                          return std::pair<char32_t, char32_t>(e.base, e.mark) < key;
                                      });
    return at != t.end() && at->base == base && at->mark == mark ? at->composed : 0;
}

}  // namespace

// Ignores ASCII case, '-' and '_', so ISO_8859-1 and iso88591 both find the same entry. An unknown
// or empty name gives nothing.
std::optional<Encoding> EncodingNamed(std::string_view name)
{
    std::string key;
    for (const char c : name) {
        if (c != '-' && c != '_') {
            key += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        }
    }
    for (const Named& n : names) {
        if (n.name == key) {
            return n.encoding;
        }
    }
    return std::nullopt;
}

std::string_view NameOf(Encoding encoding)
{
    switch (encoding) {
    // automatic shares UTF-8's name, and utf16 that of UTF-16LE, the order Detect settles on where
    // utf16 was named and no mark is found.
    case Encoding::automatic:
    case Encoding::utf8:
        return "UTF-8";
    case Encoding::utf16:
    case Encoding::utf16le:
        return "UTF-16LE";
    case Encoding::utf16be:
        return "UTF-16BE";
    case Encoding::windows1250:
        return "windows-1250";
    case Encoding::windows1252:
        return "windows-1252";
    case Encoding::iso88591:
        return "ISO-8859-1";
    case Encoding::iso88592:
        return "ISO-8859-2";
    case Encoding::iso885915:
        return "ISO-8859-15";
    case Encoding::macintosh:
        return "macintosh";
    }
    return "UTF-8";
}

// Written by hand for messages, apart from the names table: an encoding added there has to be
// added here as well.
std::string_view EncodingNames()
{
    return "utf-8, utf-16, utf-16le, utf-16be, windows-1250, windows-1252, iso-8859-1, iso-8859-2, "
           "iso-8859-15 or macintosh";
}

Encoding OfCodePage(unsigned number)
{
    switch (number) {
    case 1250:
        return Encoding::windows1250;
    case 1252:
        return Encoding::windows1252;
    case 28591:
        return Encoding::iso88591;
    case 28592:
        return Encoding::iso88592;
    case 28605:
        return Encoding::iso885915;
    case 10000:
        return Encoding::macintosh;
    default:
        // As a fallback, automatic means there is none: NotUtf8 then keeps the bytes as they are.
        return Encoding::automatic;
    }
}

void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::size_t FirstNotUtf8(std::string_view bytes)
{
    for (std::size_t i = 0; i < bytes.size();) {
        // NextCharacter moves i even on failure, so the start is kept to be returned.
        const std::size_t at = i;
        if (NextCharacter(bytes, i) == invalid) {
            return at;
        }
    }
    return std::string_view::npos;
}

bool IsUtf8(std::string_view bytes)
{
    return FirstNotUtf8(bytes) == std::string_view::npos;
}

bool Decoder::Decode(std::string_view bytes, bool last, std::string& out)
{
    std::string joined;
    if (!held.empty()) {
        joined = held;
        joined.append(bytes);
        bytes = joined;
        held.clear();
    }
    if (!detected && !Detect(bytes, last)) {
        return true;
    }
    bool ok = true;
    switch (encoding) {
    case Encoding::automatic:
    case Encoding::utf8:
        ok = Utf8(bytes, out);
        break;
    case Encoding::utf16:
    case Encoding::utf16le:
    case Encoding::utf16be:
        ok = Utf16(bytes, last, out);
        break;
    default:
        Table(bytes, out);
        break;
    }
    if (ok && last && !held.empty()) {
        // A character cut off by the end of the file.
        if (encoding == Encoding::utf16le || encoding == Encoding::utf16be) {
            fault = "the file is UTF-16 but ends in half a character";
            return false;
        }
        const std::string rest = held;
        held.clear();
        return Utf8Tail(rest, out);
    }
    return ok;
}

// UTF-16 without a mark, by its zero bytes: beside most characters, on the
// same side, where UTF-8 and the code pages have none. A few the other way
// round are characters such as U+0100. The first characters must show it
// too: a file that turns into UTF-16 part way is none.
namespace {

Encoding ByZeroBytes(std::string_view bytes)
{
    std::size_t zeroOdd = 0;
    std::size_t zeroEven = 0;
    std::size_t firstOdd = 0;
    std::size_t firstEven = 0;
    constexpr std::size_t first = 16;
    const std::size_t pairs = std::min<std::size_t>(bytes.size(), 4096) / 2;
    for (std::size_t i = 0; i < pairs; ++i) {
        const bool even = bytes[2 * i] == '\0' && bytes[2 * i + 1] != '\0';
        const bool odd = bytes[2 * i + 1] == '\0' && bytes[2 * i] != '\0';
        zeroEven += static_cast<std::size_t>(even);
        zeroOdd += static_cast<std::size_t>(odd);
        firstEven += static_cast<std::size_t>(even && i < first);
        firstOdd += static_cast<std::size_t>(odd && i < first);
    }
    constexpr std::size_t shown = 4;
    const std::size_t enough = std::min(shown, pairs);
    if (pairs > 0 && firstOdd >= enough && zeroOdd * 2 >= pairs && zeroEven * 16 <= zeroOdd) {
        return Encoding::utf16le;
    }
    if (pairs > 0 && firstEven >= enough && zeroEven * 2 >= pairs && zeroOdd * 16 <= zeroEven) {
        return Encoding::utf16be;
    }
    return Encoding::automatic;
}

}  // namespace

// The first bytes: a mark, or the zero bytes of UTF-16 without one. False
// while there are too few to tell.
bool Decoder::Detect(std::string_view& bytes, bool last)
{
    constexpr std::size_t enough = 64;
    if (bytes.size() < enough && !last) {
        held = bytes;
        return false;
    }
    detected = true;
    const bool guessing = encoding == Encoding::automatic || encoding == Encoding::utf16;
    if ((guessing || encoding == Encoding::utf8) && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        bytes.remove_prefix(3);
        offset = 3;
        encoding = Encoding::utf8;
        return true;
    }
    const bool little = bytes.substr(0, 2) == "\xFF\xFE";
    const bool big = bytes.substr(0, 2) == "\xFE\xFF";
    if ((little && (guessing || encoding == Encoding::utf16le)) || (big && (guessing || encoding == Encoding::utf16be))) {
        bytes.remove_prefix(2);
        offset = 2;
        encoding = little ? Encoding::utf16le : Encoding::utf16be;
        return true;
    }
    if (encoding == Encoding::utf16) {
        encoding = Encoding::utf16le;
    }
    if (encoding != Encoding::automatic) {
        return true;
    }
    encoding = ByZeroBytes(bytes);
    return true;
}

bool Decoder::Utf8(std::string_view bytes, std::string& out)
{
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        std::size_t j = i;
        // Runs of ASCII are passed eight bytes at a time and copied in one go. The loop after it
        // finds the exact byte where the run ends.
        while (j + 8 <= n && !HasHighBit(bytes, j)) {
            j += 8;
        }
        while (j < n && Byte(bytes, j) < 0x80) {
            ++j;
        }
        out.append(bytes.substr(i, j - i));
        i = j;
        if (i == n) {
            break;
        }
        std::size_t length = 0;
        const Sequence s = Utf8Sequence(bytes, i, length);
        if (s == Sequence::cut) {
            // The start of a character waits in held. offset moves just to that start, as the held
            // bytes come again at the front of the next chunk.
            held = bytes.substr(i);
            offset += i;
            return true;
        }
        if (s == Sequence::valid) {
            out.append(bytes.substr(i, length));
            // Proof that the file really is UTF-8; NotUtf8 then refuses a change to the fallback,
            // which would leave the text in two encodings.
            multibyte = true;
            i += length;
            continue;
        }
        if (!NotUtf8(bytes, i)) {
            return false;
        }
        // NotUtf8 has just switched to the fallback. What was copied before i is ASCII, so only
        // the rest needs the table, and later chunks go to Table directly from Decode.
        if (encoding != Encoding::automatic && encoding != Encoding::utf8) {
            Table(bytes.substr(i), out);
            offset += n - i;
            return true;
        }
        // No fallback is set: the byte is kept as it is, and reading goes on at the next one.
        out += bytes[i];
        ++i;
    }
    offset += n;
    return true;
}

// Bytes at the end of the file that began a character and never finished it.
bool Decoder::Utf8Tail(std::string_view rest, std::string& out)
{
    // offset already points at the held bytes, so index 0 names the right byte in the message.
    if (!NotUtf8(rest, 0)) {
        return false;
    }
    if (encoding != Encoding::automatic && encoding != Encoding::utf8) {
        Table(rest, out);
        return true;
    }
    out.append(rest);
    return true;
}

// A byte at i that is not UTF-8: an error where UTF-8 was named, or after
// UTF-8 past ASCII where a fallback would read it; else the fallback from
// here on, or, for the caller to keep, the byte as it is.
bool Decoder::NotUtf8(std::string_view bytes, std::size_t i)
{
    // Bytes are numbered from 1 in the message: with offset 3 after a mark and i 0, it is byte 4.
    const std::string where = "byte " + std::to_string(offset + i + 1) + ", " + Hex(Byte(bytes, i));
    if (encoding == Encoding::utf8) {
        fault = where + ", is not UTF-8, which the file is said or marked to be: name its encoding with --encoding";
        return false;
    }
    if (fallback != Encoding::automatic) {
        if (multibyte) {
            fault = where + ", is not UTF-8, though the file is UTF-8 before it: name its encoding with --encoding";
            return false;
        }
        encoding = fallback;
        return true;
    }
    raw = true;
    return true;
}

// Whether the unit at i ends a long run of units of two ASCII bytes of
// text, which no CSV file's UTF-16 holds: text of one byte a character,
// from where it turned, as in a file appended to by another program.
bool Decoder::OneByteText(std::string_view bytes, std::size_t i)
{
    constexpr std::size_t longestRun = 16;
    const auto text = [&](std::size_t k) {
        const unsigned b = Byte(bytes, k);
        return (b >= 0x20 && b < 0x7F) || b == '\t' || b == '\n' || b == '\r';
    };
    asciiRun = text(i) && text(i + 1) ? asciiRun + 1 : 0;
    if (asciiRun < longestRun) {
        return false;
    }
    fault = "the file turns from UTF-16 into text of one byte a character near byte " +
            std::to_string(offset + i - std::uint64_t{2} * (longestRun - 1)) + ": two files in one?";
    return true;
}

// UTF-16 to UTF-8; false where the bytes turn into one-byte text part
// way, as a file appended to by another program: a long run of units each
// of two ASCII bytes of text, which no CSV file's UTF-16 holds.
bool Decoder::Utf16(std::string_view bytes, bool last, std::string& out)
{
    const bool little = encoding == Encoding::utf16le;
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        const auto unit = static_cast<char16_t>(little ? Byte(bytes, i) | (Byte(bytes, i + 1) << 8)
                                                        : (Byte(bytes, i) << 8) | Byte(bytes, i + 1));
        if (OneByteText(bytes, i)) {
            return false;
        }
        if (high != 0) {
            if (unit >= 0xDC00 && unit < 0xE000) {
                AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) + (unit - 0xDC00U));
                high = 0;
                continue;
            }
            AppendUtf8(out, replacement);
            high = 0;
        }
        if (unit >= 0xD800 && unit < 0xDC00) {
            high = unit;
        } else {
            AppendUtf8(out, unit >= 0xDC00 && unit < 0xE000 ? replacement : unit);
        }
    }
    held = bytes.substr(i);
    offset += i;
    if (last && high != 0) {
        AppendUtf8(out, replacement);
        high = 0;
    }
    return true;
}

void Decoder::Table(std::string_view bytes, std::string& out) const
{
    const tables::CodePage* table = TableOf(encoding);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += c;
        } else {
            // The tables begin at 0x80, hence the subtraction. In ISO-8859-1, E9 is U+00E9 and is
            // written as C3 A9.
            AppendUtf8(out, table != nullptr ? (*table)[b - 0x80U] : b);
        }
    }
}

std::u16string Utf16Of(std::string_view utf8)
{
    std::u16string wide;
    for (std::size_t i = 0; i < utf8.size();) {
        // Each byte that is not UTF-8 becomes one replacement character, as NextCharacter steps
        // past it alone.
        char32_t c = NextCharacter(utf8, i);
        if (c == invalid) {
            c = replacement;
        }
        if (c >= 0x10000) {
            // The reverse of joining a pair: for 0x1F600 the rest is 0xF600, whose upper ten bits
            // give D83D and lower ten DE00.
            wide += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            wide += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            wide += static_cast<char16_t>(c);
        }
    }
    return wide;
}

std::string Utf8Of(std::u16string_view utf16)
{
    std::string text;
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        const char16_t u = utf16[i];
        // The pair is taken together only where a low half really follows; otherwise the half is
        // replaced and the next unit is read by itself.
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] < 0xE000) {
            AppendUtf8(text, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (utf16[i + 1] - 0xDC00U));
            ++i;
        } else {
            AppendUtf8(text, u >= 0xD800 && u < 0xE000 ? replacement : u);
        }
    }
    return text;
}

std::string Folded(std::string_view utf8)
{
    std::vector<char32_t> characters;
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t at = i;
        char32_t c = NextCharacter(utf8, i);
        if (c == invalid) {
            // A byte that is not UTF-8 stays itself, unlike any letter.
            c = 0xDC00 + Byte(utf8, at);
        }
        const char32_t composed = characters.empty() ? 0 : Composed(characters.back(), c);
        if (composed != 0) {
            characters.back() = composed;
        } else {
            characters.push_back(c);
        }
    }
    // A dot above on an i, as the lower case of İ is written without the
    // Turkish rule, or on a dotless ı, is the dot the i shows already.
    constexpr char32_t dotAbove = 0x0307;
    std::string folded;
    char32_t last = 0;
    for (const char32_t c : characters) {
        const char32_t lower = Lower(c);
        if (lower != dotAbove || last != 'i') {
            AppendUtf8(folded, lower);
        }
        last = lower;
    }
    return folded;
}

std::string Printable(std::string_view text)
{
    std::string shown;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t at = i;
        const char32_t c = NextCharacter(text, i);
        if (c == '\t') {
            shown += "\\t";
        } else if (c == '\n') {
            shown += "\\n";
        } else if (c == '\r') {
            // Bytes that are not UTF-8 and the control characters left over are shown by value:
            // 0x1B becomes \x1B. Each is one byte long, so the byte at its start is the whole of
            // it.
            shown += "\\r";
        } else if (c == invalid || c < 0x20 || c == 0x7F) {
            shown += "\\x" + Hex(Byte(text, at)).substr(2);
        } else {
            shown.append(text.substr(at, i - at));
        }
    }
    return shown;
}

}  // namespace csv
