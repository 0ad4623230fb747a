#pragma once

// The delimiter, found from the file's first lines as CSV dialect
// research's data consistency measure finds it: the one that splits the
// lines into the same number of fields, most of them values, dates or
// empty.

#include <cstddef>
#include <string>
#include <string_view>

#include "Records.h"
#include "Settings.h"

namespace csv {

// The delimiter of sample, which starts on line firstLine; final says the
// file ends with it. False, with why, where the user must say.
bool ChooseDelimiter(std::string_view sample, bool final, std::size_t firstLine, const Settings& settings,
                     Delimiter& chosen, Failure& failure);

// Where the sample cannot be split strictly (a quote that never closes, a
// NUL byte), why; a guess that fails on it would name the wrong cause.
bool SplitsCleanly(std::string_view sample, bool final, std::size_t firstLine, Delimiter d, Failure& failure);

// ',' for a comma, "a tab", "blanks", as messages name a delimiter; and as
// --delimiter takes it.
std::string DelimiterName(Delimiter d);
std::string DelimiterOption(Delimiter d);

}  // namespace csv
