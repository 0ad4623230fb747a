#pragma once

// A CSV file's records as RFC 4180 has them, with what spreadsheets and
// banks add: LF, CR LF or CR line ends, blanks around a quoted field, runs
// of blanks as one delimiter. The text is read and decoded a piece at a
// time, so that a file of any length takes the memory of one piece and one
// record.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Input.h"
#include "Text.h"

namespace csv {

// What parts the fields: 0 for nothing (a line is one field), ' ' for a
// run of blanks and tabs, else the character.
using Delimiter = char;

// How a spreadsheet stored a cell: a number or a date needs no guess of
// its convention. A CSV file's cells are all text.
enum class Typed : unsigned char { text, number, date };

struct Record {
    std::size_t line = 0;  // the line it starts on, from 1 (a sheet's row)
    std::vector<std::string_view> fields;
    std::vector<Typed> typed;  // empty where all are text
};

// The line ends within text: LF, CR LF and CR each count once.
std::size_t LineEnds(std::string_view text);

// The fields but the empty ones at its end, which spreadsheets pad rows
// with (;;).
std::size_t Width(const Record& r);
// The field, or an empty one past the record's end.
inline std::string_view Field(const Record& r, std::size_t i)
{
    return i < r.fields.size() ? r.fields[i] : std::string_view();
}

inline Typed TypedOf(const Record& r, std::size_t i)
{
    return i < r.typed.size() ? r.typed[i] : Typed::text;
}

// Splits records off text. Strict, a quote that never closes, text after
// the quote that closes a field and a NUL byte are failures; otherwise, as
// a guess reads a sample, they are taken as they come. A record of more
// than mostFields fields is a failure either way.
class Splitter {
public:
    Splitter(Delimiter d, bool strict);

    enum class Result { record, more, end, failed };
    // The record at pos; pos and line step past it. more: text ends inside
    // it and final says more text follows; failed: why says why, and line
    // is the one it concerns.
    Result Split(std::string_view text, std::size_t& pos, bool final, std::size_t& line, Record& r, std::string& why);

    // No record may have more fields: a table of values has tens.
    static constexpr std::size_t mostFields = 100000;

private:
    struct Piece {
        bool copied;  // in scratch, where doubled quotes were made one
        std::size_t begin;
        std::size_t length;
    };
    // Where a split stands in the text.
    struct Walk {
        std::string_view text;
        std::size_t p;
        std::size_t line;
        bool final;
    };
    Result OneField(Walk& w, Piece& piece, std::string& why);
    Result Quoted(Walk& w, Piece& piece, std::string& why);
    Result AfterQuote(Walk& w, Piece& piece, std::string& why);
    Result Unquoted(Walk& w, Piece& piece, std::string& why);
    Result AfterField(Walk& w);
    static Result LineEnd(Walk& w);
    bool Plain(Walk& w, Record& r) const;
    // The bytes Plain stops at among the text's last few, one by one.
    [[nodiscard]] std::uint64_t StopsAtEnd(const char* s, const char* end) const;
    [[nodiscard]] bool IsBlank(char c) const { return c == ' ' || (delimiter == ' ' && c == '\t'); }
    [[nodiscard]] bool Stops(char c) const { return stops[static_cast<unsigned char>(c)]; }

    Delimiter delimiter;
    bool strict;
    std::array<bool, 256> stops{};
    std::uint64_t repeated = 0;  // the delimiter in every byte of a word
    // Fields whose doubled quotes were made one, in scratch.
    struct Copy {
        std::size_t field;
        std::size_t begin;
        std::size_t length;
    };
    std::string scratch;
    std::vector<Copy> copies;
};

// The file's text, decoded a piece at a time, and the records split off it.
class Records {
public:
    Records(InputFile& in, Decoder& decoder) : input(in), decoder(decoder) {}

    // Reads until size bytes of text are held or the file ends.
    bool Fill(std::size_t size, std::string& why);
    // The text held, from the record to come: the sample guesses read.
    [[nodiscard]] std::string_view Held() const { return std::string_view(text).substr(begin); }
    [[nodiscard]] bool Final() const { return final; }
    // Steps past n lines, as a preamble; false, with why, on a failure.
    bool SkipLines(std::size_t n, std::string& why);
    // Steps past the blank lines that come first, however many.
    bool SkipBlankLines(std::string& why);
    // The next record; end at the end of the file.
    Splitter::Result Next(Splitter& splitter, Record& r, std::string& why, std::size_t& failedLine);
    [[nodiscard]] std::size_t Line() const { return line; }

    // No record may be longer: past it, a quote left open or a file that is
    // no CSV file would be read whole.
    static constexpr std::size_t longest = std::size_t{16} << 20;

private:
    bool More(std::string& why);

    InputFile& input;
    Decoder& decoder;
    std::string text;
    std::size_t begin = 0;
    std::size_t line = 1;
    bool final = false;
    std::vector<char> piece;
};

}  // namespace csv
