// Decoding and splitting a CSV file. The whole file is in memory: a price
// file of decades is a few hundred kilobytes.

#include "Table.h"

#include <cstdint>

namespace csv {

namespace {

// Encodes by size: one byte below 0x80, two below 0x800, three below 0x10000, else four. The lead
// byte takes the top bits and each byte after it six more. 0x20AC, for one, becomes E2 82 AC.
// Surrogates are not checked here, so Decode replaces lone ones before it calls.
void AppendUtf8(std::string& out, std::uint32_t c)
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

// The character a lone half of a surrogate pair stands for.
constexpr std::uint32_t replacement = 0xFFFD;

bool IsLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

// Steps over the line end at pos, CR LF as one.
std::size_t PastLineEnd(std::string_view text, std::size_t pos)
{
    // The bound is tested before the next byte is read, so a CR that ends the text counts as a
    // line end by itself. The caller must have pos on a line end.
    if (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') {
        return pos + 2;
    }
    return pos + 1;
}

// Gives the position just after the skipped lines, or the text's size where it has fewer. Quotes
// mean nothing here: a line break inside a quoted field counts as a line.
std::size_t SkipLines(std::string_view text, std::size_t skip)
{
    std::size_t pos = 0;
    for (std::size_t i = 0; i < skip && pos < text.size(); ++i) {
        while (pos < text.size() && !IsLineEnd(text[pos])) {
            ++pos;
        }
        if (pos < text.size()) {
            pos = PastLineEnd(text, pos);
        }
    }
    return pos;
}

}  // namespace

bool Decode(std::string_view bytes, std::string& text, Failure& failure)
{
    const bool little = bytes.substr(0, 2) == "\xFF\xFE";
    const bool big = bytes.substr(0, 2) == "\xFE\xFF";
    if (!little && !big) {
        // Without a UTF-16 mark the bytes pass through unchecked, so text that is not UTF-8
        // reaches the rows as it was.
        text = bytes.substr(0, 3) == "\xEF\xBB\xBF" ? bytes.substr(3) : bytes;
        return true;
    }
    // The mark is two bytes itself, so an odd total means the last unit has one byte. Refusing it
    // here is what lets unit read bytes[i + 1] without a check.
    if (bytes.size() % 2 != 0) {
        failure = {0, "the file is UTF-16 by its byte-order mark, but ends in half a character"};
        return false;
    }
    text.clear();
    text.reserve(bytes.size());
    // The 16-bit unit at byte i. The casts go through unsigned char, as a negative char would
    // otherwise fill the upper bits.
    const auto unit = [&](std::size_t i) {
        const auto first = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i]));
        const auto second = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1]));
        return little ? first | (second << 8) : (first << 8) | second;
    };
    for (std::size_t i = 2; i < bytes.size(); i += 2) {
        const std::uint32_t c = unit(i);
        // A high half needs two more bytes after its own, hence i + 3. With D83D DE00 the sum is
        // 0x10000 + 0xF400 + 0x200 = 0x1F600.
        if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes.size()) {
            const std::uint32_t low = unit(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                AppendUtf8(text, 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00));
                // Steps over the low half, on top of the loop's own step.
                i += 2;
                continue;
            }
        }
        // After a high half without its low half, the next unit is still read on its own, so just
        // the half is lost.
        AppendUtf8(text, c >= 0xD800 && c < 0xE000 ? replacement : c);
    }
    return true;
}

namespace {

// A walk over the text, field by field, counting its lines.
class Splitter {
public:
    Splitter(std::string_view t, char d, std::size_t skip) : text(t), delimiter(d), pos(SkipLines(t, skip)), line(1 + skip)
    {
    }

    [[nodiscard]] bool AtEnd() const { return pos >= text.size(); }
    [[nodiscard]] std::size_t Line() const { return line; }

    // One field; false, with the reason, where it is malformed.
    bool Field(std::string& field, Failure& failure)
    {
        // Looks ahead without moving pos: where no quote follows the blanks, they belong to an
        // unquoted field and are kept.
        std::size_t q = pos;
        while (IsBlank(q)) {
            ++q;
        }
        if (q < text.size() && text[q] == '"') {
            pos = q + 1;
            if (!Quoted(field, failure)) {
                return false;
            }
            while (IsBlank(pos)) {
                ++pos;
            }
            // After the closing quote and its blanks, the field has to end: at the delimiter, a
            // line end or the end of the text.
            if (!AtEnd() && text[pos] != delimiter && !IsLineEnd(text[pos])) {
                failure = {line, "text follows the quote that closes a field"};
                return false;
            }
        } else {
            // A quote inside an unquoted field is an ordinary character: ab"c stays as it is.
            while (!AtEnd() && text[pos] != delimiter && !IsLineEnd(text[pos])) {
                field += text[pos++];
            }
        }
        return true;
    }

    // Past the delimiter after a field: false where the row ends instead.
    bool NextField()
    {
        // True even where the delimiter is the text's last character, so Split reads one more,
        // empty field: "a," gives two fields.
        if (!AtEnd() && text[pos] == delimiter) {
            ++pos;
            return true;
        }
        if (!AtEnd()) {
            pos = PastLineEnd(text, pos);
            ++line;
        }
        return false;
    }

private:
    [[nodiscard]] bool IsBlank(std::size_t at) const
    {
        // Where the delimiter is itself a space, no space is blank; skipping it would swallow
        // empty fields.
        return at < text.size() && text[at] == ' ' && delimiter != ' ';
    }

    // The rest of a quoted field, up to its closing quote.
    bool Quoted(std::string& field, Failure& failure)
    {
        // Kept for the failure, as line moves on with each break inside the quotes and would point
        // at the end of the text.
        const std::size_t opened = line;
        while (!AtEnd()) {
            const char c = text[pos];
            // The doubled quote must be tested before the single one, which would close the field
            // halfway: "a""b" gives a"b.
            if (c == '"' && pos + 1 < text.size() && text[pos + 1] == '"') {
                field += '"';
                pos += 2;
            } else if (c == '"') {
                ++pos;
                return true;
            } else if (IsLineEnd(c)) {
                // The line break goes into the field as the file writes it, CR LF as two
                // characters, but counts as one line.
                const std::size_t next = PastLineEnd(text, pos);
                field.append(text.substr(pos, next - pos));
                pos = next;
                ++line;
            } else {
                field += c;
                ++pos;
            }
        }
        failure = {opened, "a quote opened on this line never closes"};
        return false;
    }

    std::string_view text;
    char delimiter;
    std::size_t pos;
    std::size_t line;
};

}  // namespace

// Each turn of the outer loop reads one row and leaves the splitter at the next row's start, so a
// line end at the end of the text adds no empty row. An empty line between others becomes a row
// with one empty field. On failure rows still holds the rows read before it.
bool Split(std::string_view text, char delimiter, std::size_t skip, std::vector<Row>& rows, Failure& failure)
{
    rows.clear();
    Splitter splitter(text, delimiter, skip);
    while (!splitter.AtEnd()) {
        // The line is taken before the fields are read, since a quoted field can carry the row
        // over several lines.
        Row row{splitter.Line(), {}};
        do {
            std::string field;
            if (!splitter.Field(field, failure)) {
                return false;
            }
            row.fields.push_back(std::move(field));
        } while (splitter.NextField());
        rows.push_back(std::move(row));
    }
    return true;
}

std::string FirstLineOutsideQuotes(std::string_view text, std::size_t skip)
{
    std::string outside;
    bool quoted = false;
    for (std::size_t pos = SkipLines(text, skip); pos < text.size(); ++pos) {
        const char c = text[pos];
        // A doubled quote flips the state twice and so leaves it unchanged. Line ends inside
        // quotes do not end the line, so a header cell with a break in it is passed over whole.
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && IsLineEnd(c)) {
            break;
        } else if (!quoted) {
            outside += c;
        }
    }
    return outside;
}

std::string_view Trim(std::string_view cell)
{
    static constexpr std::string_view blanks[] = {" ", "\t", "\xC2\xA0", "\xE2\x80\xAF"};
    // Passes repeat until one takes nothing off, as the blanks may be mixed: a space uncovered by
    // removing a tab may already have had its turn.
    for (bool trimmed = true; trimmed;) {
        trimmed = false;
        for (const std::string_view blank : blanks) {
            if (cell.substr(0, blank.size()) == blank) {
                cell.remove_prefix(blank.size());
                trimmed = true;
            }
            // The size is tested first, or the subtraction would wrap on a cell shorter than the
            // blank.
            if (cell.size() >= blank.size() && cell.substr(cell.size() - blank.size()) == blank) {
                cell.remove_suffix(blank.size());
                trimmed = true;
            }
        }
    }
    return cell;
}

}  // namespace csv
