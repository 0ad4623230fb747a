#pragma once

// One column of a CSV file to the values Adat.txt holds, oldest day first,
// or the reason it cannot be done: never a value read in the wrong
// convention, a day lost or the days in the wrong order without a word.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "Table.h"

namespace csv {

enum class Header { guessed, yes, no };
// The rows' order: from their dates where a column holds dates, else as in
// the file unless said.
enum class Order { guessed, oldestFirst, newestFirst };

// What the user said; what is left unsaid is guessed from the file.
struct Settings {
    std::string column;    // a header's name or a number from 1; empty: guessed
    char delimiter = 0;    // ',', ';', '|' or '\t'; 0: guessed from the first line
    char decimal = 0;      // '.' or ','; 0: from the values
    Header header = Header::guessed;
    std::size_t skip = 0;  // lines before the header
    Order order = Order::guessed;
};

// The values and how they were found, for the message that says so.
struct Outcome {
    std::vector<std::string> values;  // oldest first, with a full stop, no thousands separators
    char delimiter = 0;
    bool delimiterGuessed = false;
    char decimal = 0;                 // 0 where every value reads the same in both conventions
    bool decimalGuessed = false;
    bool header = false;
    std::size_t column = 0;           // from 1
    std::string columnName;
    std::size_t dateColumn = 0;       // from 1; 0 for none
    bool reversed = false;
    bool reversedByDates = false;
};

// ',' for a comma, "a tab" for a tab, and so on, as messages name it.
std::string DelimiterName(char delimiter);

bool Convert(std::string_view bytes, const Settings& settings, Outcome& outcome, Failure& failure);

}  // namespace csv
