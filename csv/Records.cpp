// Splitting at the bytes that matter: a table marks the delimiter, the line
// ends and NUL, and quoted text runs to the next quote found by memchr, so
// that the plain bytes of a field are passed over, not copied.

#include "Records.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "Values.h"

namespace csv {

namespace {

constexpr std::uint64_t Repeated(unsigned char c)
{
    return 0x0101010101010101ULL * c;
}

constexpr std::uint64_t low7 = Repeated(0x7F);
constexpr std::uint64_t high = Repeated(0x80);

// The bytes of a word that equal c's, each marked by its high bit: exact,
// with no carry from one byte into the next.
std::uint64_t Equal(std::uint64_t word, std::uint64_t c)
{
    const std::uint64_t x = word ^ c;
    return ~(((x & low7) + low7) | x | low7);
}

// The bytes below 14 (NUL, tab, LF, CR and the like), marked the same way.
std::uint64_t Control(std::uint64_t word)
{
    return ~((word & low7) + Repeated(0x80 - 14)) & ~word & high;
}

// Eight bytes, the first in memory the word's lowest, on any CPU.
std::uint64_t Load(const char* s)
{
    std::uint64_t word = 0;
    std::memcpy(&word, s, sizeof word);
    if constexpr (std::endian::native == std::endian::big) {
        std::uint64_t swapped = 0;
        for (int i = 0; i < 8; ++i) {
            swapped = (swapped << 8) | ((word >> (8 * i)) & 0xFF);
        }
        word = swapped;
    }
    return word;
}


// The bytes of a word that Plain stops at: the delimiter's, a quote and
// the controls.
std::uint64_t WordStops(std::uint64_t word, std::uint64_t delimiter)
{
    return Equal(word, delimiter) | Control(word) | Equal(word, Repeated('"'));
}

constexpr std::size_t pieceSize = std::size_t{1} << 20;

}  // namespace

std::size_t LineEnds(std::string_view text)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool lone = text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n');
        n += static_cast<std::size_t>(text[i] == '\n' || lone);
    }
    return n;
}

std::size_t Width(const Record& r)
{
    std::size_t n = r.fields.size();
    while (n > 0 && Trim(r.fields[n - 1]).empty()) {
        --n;
    }
    return n;
}

Splitter::Splitter(Delimiter d, bool s) : delimiter(d), strict(s)
{
    for (const char c : {'\n', '\r', '\0'}) {
        stops.at(static_cast<unsigned char>(c)) = true;
    }
    if (d != 0) {
        stops.at(static_cast<unsigned char>(d)) = true;
    }
    if (d == ' ') {
        stops.at(static_cast<unsigned char>('\t')) = true;
    }
    repeated = Repeated(static_cast<unsigned char>(d));
}

// The rest of a quoted field, from after its opening quote to after the
// quote that closes it.
Splitter::Result Splitter::Quoted(Walk& w, Piece& piece, std::string& why)
{
    const std::string_view text = w.text;
    const std::size_t opened = w.line;
    const std::size_t start = scratch.size();
    std::size_t from = w.p;
    bool copied = false;
    std::size_t close = text.size();
    for (;;) {
        const void* found = std::memchr(text.data() + w.p, '"', text.size() - w.p);
        const std::size_t quote =
            found == nullptr ? text.size() : static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
        const std::string_view part = text.substr(w.p, quote - w.p);
        w.line += LineEnds(part);
        if (strict && part.find('\0') != std::string_view::npos) {
            why = "a NUL byte, which no text file holds";
            return Result::failed;
        }
        if (!w.final && quote + 1 >= text.size()) {
            // The text ends inside the field, or at a quote that may be doubled.
            return Result::more;
        }
        if (found == nullptr) {
            if (strict) {
                w.line = opened;
                why = "a quote opened on this line never closes";
                return Result::failed;
            }
            w.p = text.size();
            break;
        }
        if (quote + 1 < text.size() && text[quote + 1] == '"') {
            scratch.append(text.substr(from, quote + 1 - from));
            copied = true;
            w.p = quote + 2;
            from = w.p;
            continue;
        }
        close = quote;
        w.p = quote + 1;
        break;
    }
    if (copied) {
        scratch.append(text.substr(from, close - from));
        piece = {true, start, scratch.size() - start};
    } else {
        piece = {false, from, close - from};
    }
    return AfterQuote(w, piece, why);
}

// Blanks may follow the quote that closes a field; other text fails a
// strict split, and joins the field otherwise, as Python's csv module has it.
Splitter::Result Splitter::AfterQuote(Walk& w, Piece& piece, std::string& why)
{
    const std::string_view text = w.text;
    while (w.p < text.size() && text[w.p] == ' ' && delimiter != ' ') {
        ++w.p;
    }
    if (w.p == text.size() || Stops(text[w.p]) || IsBlank(text[w.p])) {
        return Result::record;
    }
    if (strict) {
        why = "text follows the quote that closes a field";
        return Result::failed;
    }
    const std::size_t from = w.p;
    while (w.p < text.size() && !Stops(text[w.p])) {
        ++w.p;
    }
    if (!piece.copied) {
        scratch.append(text.substr(piece.begin, piece.length));
        piece = {true, scratch.size() - piece.length, piece.length};
    }
    scratch.append(text.substr(from, w.p - from));
    piece.length += w.p - from;
    return Result::record;
}

// A field without quotes: up to the delimiter or the line's end.
Splitter::Result Splitter::Unquoted(Walk& w, Piece& piece, std::string& why)
{
    const std::string_view text = w.text;
    std::size_t e = w.p;
    while (e < text.size() && !Stops(text[e])) {
        ++e;
    }
    while (e < text.size() && text[e] == '\0') {
        if (strict) {
            why = "a NUL byte, which no text file holds";
            return Result::failed;
        }
        ++e;
        while (e < text.size() && !Stops(text[e])) {
            ++e;
        }
    }
    piece = {false, w.p, e - w.p};
    w.p = e;
    return Result::record;
}

// Past the line end at p, CR LF as one; more where a CR may be half of one.
Splitter::Result Splitter::LineEnd(Walk& w)
{
    const std::string_view text = w.text;
    if (text[w.p] == '\r' && w.p + 1 == text.size() && !w.final) {
        return Result::more;
    }
    w.p += text[w.p] == '\r' && w.p + 1 < text.size() && text[w.p + 1] == '\n' ? 2 : 1;
    ++w.line;
    return Result::end;
}

// What follows a field: the delimiter and another field (record), or the
// record's end (end). A run of blanks is one delimiter, and none at a
// line's end.
Splitter::Result Splitter::AfterField(Walk& w)
{
    const std::string_view text = w.text;
    if (w.p == text.size()) {
        return w.final ? Result::end : Result::more;
    }
    if (text[w.p] == '\r' || text[w.p] == '\n') {
        return LineEnd(w);
    }
    ++w.p;
    if (delimiter != ' ') {
        return Result::record;
    }
    while (w.p < text.size() && IsBlank(text[w.p])) {
        ++w.p;
    }
    if (w.p == text.size()) {
        return w.final ? Result::end : Result::more;
    }
    return text[w.p] == '\r' || text[w.p] == '\n' ? LineEnd(w) : Result::record;
}

Splitter::Result Splitter::OneField(Walk& w, Piece& piece, std::string& why)
{
    std::size_t q = w.p;
    while (q < w.text.size() && w.text[q] == ' ' && delimiter != ' ') {
        ++q;
    }
    if (q < w.text.size() && w.text[q] == '"') {
        w.p = q + 1;
        return Quoted(w, piece, why);
    }
    return Unquoted(w, piece, why);
}


// The bytes of the word at s that Plain stops at: the delimiter, a quote
// and the controls; for the last few bytes of the text, taken one by one.
std::uint64_t Splitter::StopsAtEnd(const char* s, const char* end) const
{
    std::uint64_t mask = 0;
    for (const char* t = s; t < end; ++t) {
        if (*t == delimiter || static_cast<unsigned char>(*t) < 14 || *t == '"') {
            mask |= std::uint64_t{0x80} << (8 * (t - s));
        }
    }
    return mask;
}

// A line without quotes, NUL or a lone CR, as most are, split at its
// delimiters in one pass, eight bytes at a time; false where the line is
// not such a one, or its end is not yet in the text.
bool Splitter::Plain(Walk& w, Record& r) const
{
    const char* const end = w.text.data() + w.text.size();
    const char* field = w.text.data() + w.p;
    r.fields.clear();
    const char* at = nullptr;
    for (const char* s = field; at == nullptr && s < end && r.fields.size() < mostFields; s += 8) {
        std::uint64_t mask = end - s >= 8 ? WordStops(Load(s), repeated) : StopsAtEnd(s, end);
        for (; mask != 0; mask &= mask - 1) {
            at = s + std::countr_zero(mask) / 8;
            if (*at != delimiter) {
                break;
            }
            r.fields.emplace_back(field, static_cast<std::size_t>(at - field));
            field = at + 1;
            at = nullptr;
        }
    }
    const bool crlf = at != nullptr && *at == '\r' && at + 1 < end && at[1] == '\n';
    if (at == nullptr || (*at != '\n' && !crlf)) {
        return false;
    }
    r.fields.emplace_back(field, static_cast<std::size_t>(at - field));
    r.line = w.line;
    w.p = static_cast<std::size_t>(at + (crlf ? 2 : 1) - w.text.data());
    ++w.line;
    return true;
}

Splitter::Result Splitter::Split(std::string_view text, std::size_t& pos, bool final, std::size_t& line, Record& r,
                                 std::string& why)
{
    Walk w{text, pos, line, final};
    if (delimiter != 0 && delimiter != ' ' && Plain(w, r)) {
        pos = w.p;
        line = w.line;
        return Result::record;
    }
    r.fields.clear();
    copies.clear();
    scratch.clear();
    while (delimiter == ' ' && w.p < text.size() && IsBlank(text[w.p])) {
        ++w.p;
    }
    if (w.p == text.size()) {
        return final ? Result::end : Result::more;
    }
    r.line = w.line;
    for (Result next = Result::record; next == Result::record;) {
        Piece piece{};
        const Result field = OneField(w, piece, why);
        if (field != Result::record) {
            line = w.line;
            return field;
        }
        if (r.fields.size() == mostFields) {
            why = "this line has more than " + std::to_string(mostFields) + " fields: no table of values";
            line = r.line;
            return Result::failed;
        }
        if (piece.copied) {
            copies.push_back({r.fields.size(), piece.begin, piece.length});
        }
        r.fields.push_back(text.substr(piece.copied ? 0 : piece.begin, piece.copied ? 0 : piece.length));
        next = AfterField(w);
        if (next == Result::more) {
            return next;
        }
    }
    for (const Copy& c : copies) {
        r.fields[c.field] = std::string_view(scratch).substr(c.begin, c.length);
    }
    pos = w.p;
    line = w.line;
    return Result::record;
}

bool Records::More(std::string& why)
{
    if (final) {
        return true;
    }
    if (begin > 0) {
        text.erase(0, begin);
        begin = 0;
    }
    piece.resize(pieceSize);
    std::size_t got = 0;
    if (!input.Read(piece.data(), piece.size(), got, why)) {
        return false;
    }
    final = got == 0;
    if (!decoder.Decode(std::string_view(piece.data(), got), final, text)) {
        why = decoder.Fault();
        return false;
    }
    return true;
}

bool Records::Fill(std::size_t size, std::string& why)
{
    while (!final && text.size() - begin < size) {
        if (!More(why)) {
            return false;
        }
    }
    return true;
}

bool Records::SkipBlankLines(std::string& why)
{
    for (;;) {
        const std::size_t first = text.find_first_not_of(" \t\r\n", begin);
        if (first == std::string::npos && final) {
            line += LineEnds(std::string_view(text).substr(begin));
            begin = text.size();
            return true;
        }
        // Up to the last line end before the first text, or before the end
        // of what is held, where a CR at the end may be half of a CR LF.
        const std::size_t limit = first == std::string::npos ? text.size() : first;
        std::size_t end = limit == begin ? std::string::npos : text.find_last_of("\r\n", limit - 1);
        if (end != std::string::npos && first == std::string::npos && end + 1 == text.size() && text[end] == '\r') {
            end = end == begin ? std::string::npos : text.find_last_of("\r\n", end - 1);
        }
        if (end != std::string::npos && end >= begin) {
            line += LineEnds(std::string_view(text).substr(begin, end + 1 - begin));
            begin = end + 1;
        }
        if (first != std::string::npos) {
            return true;
        }
        if (!More(why)) {
            return false;
        }
    }
}

bool Records::SkipLines(std::size_t n, std::string& why)
{
    while (n > 0) {
        const std::size_t end = text.find_first_of("\r\n", begin);
        if (end == std::string::npos || (text[end] == '\r' && end + 1 == text.size() && !final)) {
            if (final) {
                begin = text.size();
                return true;
            }
            if (text.size() - begin > longest) {
                why = "a line longer than 16 MiB: no CSV file";
                return false;
            }
            if (!More(why)) {
                return false;
            }
            continue;
        }
        begin = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
        ++line;
        --n;
    }
    return true;
}

Splitter::Result Records::Next(Splitter& splitter, Record& r, std::string& why, std::size_t& failedLine)
{
    for (;;) {
        std::size_t pos = begin;
        std::size_t l = line;
        const Splitter::Result result = splitter.Split(text, pos, final, l, r, why);
        if (result == Splitter::Result::record) {
            begin = pos;
            line = l;
            return result;
        }
        if (result == Splitter::Result::end) {
            return result;
        }
        if (result == Splitter::Result::failed) {
            failedLine = l;
            return result;
        }
        if (text.size() - begin > longest) {
            failedLine = line;
            why = "a record longer than 16 MiB: a quote that never closes, or no CSV file";
            return Splitter::Result::failed;
        }
        if (!More(why)) {
            failedLine = 0;
            return Splitter::Result::failed;
        }
    }
}

}  // namespace csv
