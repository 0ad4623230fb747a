#pragma once

// What Output asks of the system where it runs: OutputPosix.cpp and
// OutputWindows.cpp each give these.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "Input.h"
#include "Output.h"

namespace csv {

bool Prepare(OutputSystem& s, const std::string& name, const Identity& input, std::string& why);
bool Begin(OutputSystem& s, std::string& why);
bool Put(OutputSystem& s, std::string_view bytes, std::string& why);
bool Commit(OutputSystem& s, std::string& why);
std::size_t OtherLinks(const OutputSystem& s);
bool Into(const OutputSystem& s);

}  // namespace csv
