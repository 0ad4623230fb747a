#pragma once

// A CSV file as rows of fields: its bytes decoded to UTF-8, then split as
// RFC 4180 says, with the line ends and quirks spreadsheets and banks write.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace csv {

// Why a file cannot be taken, and the line it concerns (0 for none).
struct Failure {
    std::size_t line = 0;
    std::string what;
};

// The text in UTF-8: a UTF-8 mark dropped; UTF-16 with its mark (either
// byte order, as Excel's "Unicode Text" writes it) decoded. False, with the
// reason, for UTF-16 cut in half a character.
bool Decode(std::string_view bytes, std::string& text, Failure& failure);

// One row: the line it starts on, from 1, and its fields, unquoted.
struct Row {
    std::size_t line = 0;
    std::vector<std::string> fields;
};

// The rows after the first skip lines, split at delimiter. A field that
// starts with a quote (after blanks) runs to the quote that closes it and
// may hold delimiters, line breaks and doubled quotes; blanks may follow
// the closing quote. LF, CR LF and CR all end a line. False, with the line
// and the reason, for a quote that never closes or text after a closing
// quote.
bool Split(std::string_view text, char delimiter, std::size_t skip, std::vector<Row>& rows, Failure& failure);

// The first line after skip lines, as a delimiter's guess reads it: the
// characters outside quotes.
std::string FirstLineOutsideQuotes(std::string_view text, std::size_t skip);

// The cell with the blanks around it taken off: spaces, tabs and the
// no-break spaces locales write.
std::string_view Trim(std::string_view cell);

}  // namespace csv
