#pragma once

// What the user asked for, which the file's own shape fills in where it is
// left unsaid, and the reason a file cannot be taken.

#include <cstddef>
#include <optional>
#include <string>

#include "Records.h"
#include "Text.h"
#include "Values.h"

namespace csv {

enum class Header { guessed, yes, no };
// The rows' order: from their dates where a column holds dates, else as in
// the file unless said.
enum class Order { guessed, oldestFirst, newestFirst };

struct Settings {
    std::string column;                    // a header's name or a number from 1; empty: guessed
    std::string dateColumn;                // the column to sort by, or "none"; empty: guessed
    std::string sheet;                     // a spreadsheet's sheet, by name or number; empty: the first
    std::optional<Delimiter> delimiter;    // guessed where not given
    std::optional<Mark> decimal;           // from the values where not given
    Header header = Header::guessed;
    std::size_t skip = 0;                  // lines before the header
    Order order = Order::guessed;
    Encoding encoding = Encoding::automatic;
    Encoding fallback = Encoding::automatic;  // for a file that is not UTF-8, on Windows its code page
    bool skipMissing = false;              // leave out days marked as having no value
    bool skipBadRows = false;              // leave out rows that do not fit the file's shape
    std::size_t memory = std::size_t{1} << 30;  // what the values kept may take
};

// Why a file cannot be taken: the line it concerns (0 for none) and what
// to say, which names the option that helps where one does.
struct Failure {
    std::size_t line = 0;
    std::string what;
};

}  // namespace csv
