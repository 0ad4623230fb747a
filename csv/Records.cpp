// Splitting at the bytes that matter: a table marks the delimiter, the line
// ends and NUL, and quoted text runs to the next quote found by memchr, so
// that the plain bytes of a field are passed over, not copied.

#include "Records.h"

#include <algorithm>
#include <cstring>

#include "Values.h"

namespace csv {

namespace {

// Line ends within text: LF, CR LF and CR each count once.
std::size_t LineEnds(std::string_view text)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++n;
        } else if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) {
            ++n;
        }
    }
    return n;
}

constexpr std::size_t pieceSize = std::size_t{1} << 20;

}  // namespace

std::size_t Record::Width() const
{
    std::size_t n = fields.size();
    while (n > 0 && Trim(fields[n - 1]).empty()) {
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
}

// The rest of a quoted field, from after its opening quote to after the
// quote that closes it.
bool Splitter::Quoted(std::string_view text, std::size_t& p, bool final, std::size_t& line, Piece& piece,
                      Result& result, std::string& why)
{
    const std::size_t opened = line;
    const std::size_t start = scratch.size();
    std::size_t from = p;
    bool copied = false;
    std::size_t close = text.size();
    for (;;) {
        const void* found = std::memchr(text.data() + p, '"', text.size() - p);
        const std::size_t quote =
            found == nullptr ? text.size() : static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
        const std::string_view part = text.substr(p, quote - p);
        line += LineEnds(part);
        if (strict && part.find('\0') != std::string_view::npos) {
            why = "a NUL byte, which no text file holds";
            result = Result::failed;
            return false;
        }
        if (!final && quote + 1 >= text.size()) {
            // The text ends inside the field, or at a quote that may be doubled.
            result = Result::more;
            return false;
        }
        if (found == nullptr) {
            if (strict) {
                line = opened;
                why = "a quote opened on this line never closes";
                result = Result::failed;
                return false;
            }
            p = text.size();
            break;
        }
        if (quote + 1 < text.size() && text[quote + 1] == '"') {
            scratch.append(text.substr(from, quote + 1 - from));
            copied = true;
            p = quote + 2;
            from = p;
            continue;
        }
        close = quote;
        p = quote + 1;
        break;
    }
    if (copied) {
        scratch.append(text.substr(from, close - from));
        piece = {true, start, scratch.size() - start};
    } else {
        piece = {false, from, close - from};
    }
    return true;
}

Splitter::Result Splitter::Split(std::string_view text, std::size_t& pos, bool final, std::size_t& line, Record& r,
                                 std::string& why)
{
    const std::size_t n = text.size();
    std::size_t p = pos;
    std::size_t l = line;
    r.fields.clear();
    copies.clear();
    scratch.clear();
    if (delimiter == ' ') {
        while (p < n && IsBlank(text[p])) {
            ++p;
        }
    }
    if (p == n) {
        return final ? Result::end : Result::more;
    }
    const std::size_t first = l;
    for (;;) {
        std::size_t q = p;
        while (q < n && text[q] == ' ' && delimiter != ' ') {
            ++q;
        }
        Piece piece{false, p, 0};
        if (q < n && text[q] == '"') {
            p = q + 1;
            Result result = Result::record;
            if (!Quoted(text, p, final, l, piece, result, why)) {
                if (result == Result::failed) {
                    line = l;
                }
                return result;
            }
            while (p < n && text[p] == ' ' && delimiter != ' ') {
                ++p;
            }
            if (p < n && !Stops(text[p]) && !IsBlank(text[p])) {
                if (strict) {
                    why = "text follows the quote that closes a field";
                    line = l;
                    return Result::failed;
                }
                // As Python's csv module does, the text joins the field.
                const std::size_t from = p;
                while (p < n && !Stops(text[p])) {
                    ++p;
                }
                if (!piece.copied) {
                    scratch.append(text.substr(piece.begin, piece.length));
                    piece = {true, scratch.size() - piece.length, piece.length};
                }
                scratch.append(text.substr(from, p - from));
                piece.length += p - from;
            }
        } else {
            std::size_t e = p;
            while (e < n && !Stops(text[e])) {
                ++e;
            }
            if (e < n && text[e] == '\0') {
                if (strict) {
                    why = "a NUL byte, which no text file holds";
                    line = l;
                    return Result::failed;
                }
                while (e < n && text[e] == '\0') {
                    ++e;
                }
                while (e < n && !Stops(text[e]) && text[e] != '\0') {
                    ++e;
                }
            }
            piece.length = e - p;
            p = e;
        }
        if (r.fields.size() == mostFields) {
            why = "this line has more than " + std::to_string(mostFields) + " fields: no table of values";
            line = first;
            return Result::failed;
        }
        if (piece.copied) {
            copies.push_back({r.fields.size(), piece.begin, piece.length});
        }
        r.fields.push_back(text.substr(piece.copied ? 0 : piece.begin, piece.copied ? 0 : piece.length));
        if (p == n) {
            if (!final) {
                return Result::more;
            }
            break;
        }
        const char c = text[p];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && p + 1 == n && !final) {
                return Result::more;
            }
            p += c == '\r' && p + 1 < n && text[p + 1] == '\n' ? 2 : 1;
            ++l;
            break;
        }
        // The delimiter; a run of blanks is one, and ends none at a line's end.
        ++p;
        if (delimiter == ' ') {
            while (p < n && IsBlank(text[p])) {
                ++p;
            }
            if (p == n && !final) {
                return Result::more;
            }
            if (p == n) {
                break;
            }
            if (text[p] == '\r' || text[p] == '\n') {
                if (text[p] == '\r' && p + 1 == n && !final) {
                    return Result::more;
                }
                p += text[p] == '\r' && p + 1 < n && text[p + 1] == '\n' ? 2 : 1;
                ++l;
                break;
            }
        }
    }
    r.line = first;
    for (const Copy& c : copies) {
        r.fields[c.field] = std::string_view(scratch).substr(c.begin, c.length);
    }
    pos = p;
    line = l;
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
    return decoder.Decode(std::string_view(piece.data(), got), final, text, why);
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
