#pragma once

// The first lines of a file, held to find its shape: its records split with
// one delimiter, their fields in the text or in copies where quotes were
// undone; or a sheet's first rows.

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "Records.h"
#include "Settings.h"

namespace csv {

struct Sample {
    bool sheet = false;        // a sheet's rows, not a text's lines
    std::vector<Record> rows;  // those that hold a field
    std::deque<std::string> copies;
    Failure failure;           // where a record cannot be split
};

// Enough lines to see a file's shape, few enough to read them at once: a
// thousand, or fewer where they hold many fields.
constexpr std::size_t sampleRows = 1000;
constexpr std::size_t sampleFields = 500000;

// The records of text, which starts on line firstLine; final says the file
// ends with it.
void Split(std::string_view text, bool final, Delimiter d, std::size_t firstLine, Sample& out);

}  // namespace csv
