#pragma once

// Whether the first row names the columns, as each column votes, as
// Python's csv.Sniffer.has_header decides it; and lines before the header,
// as a bank's preamble.

#include <cstddef>

#include "Sample.h"
#include "Settings.h"

namespace csv {

// Whether row k of the sample names the columns of the rows after it.
bool NamesColumns(const Sample& r, std::size_t k);

// Whether the first row names the columns: as said, or by the vote.
bool NamesTheColumns(const Sample& r, Header said);

// False, with the --skip that helps, where narrower rows come before one
// that names the columns.
bool CheckPreamble(const Sample& r, const Settings& settings, Failure& failure);

}  // namespace csv
