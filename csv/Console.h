#pragma once

// Lines on standard error and text on standard output. A Windows console
// takes UTF-16, so that text past ASCII shows as it is whatever its code
// page; a file or a pipe gets the UTF-8 bytes, as on Linux.

#include <string_view>

namespace csv {

void ErrorLine(std::string_view line);
// False where it cannot be written.
bool WriteOut(std::string_view text);

}  // namespace csv
