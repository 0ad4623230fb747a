#pragma once

// The command line, as GNU's getopt_long reads one: long options that may
// be shortened to any prefix that names one alone, short ones that may be
// grouped, values after = or in the next argument, -- before operands,
// --help and --version acted on where they stand.

#include <string>
#include <string_view>
#include <vector>

#include "Settings.h"

namespace csv {

struct Request {
    Settings settings;
    std::string input = "-";
    std::string output = "Adat.txt";
    bool quiet = false;
};

enum class Action { run, help, version, fail };

// What the arguments ask for; for fail, error holds the message lines.
Action Parse(const std::vector<std::string>& args, Request& request, std::vector<std::string>& error);

std::string_view Usage();
std::string_view Version();

}  // namespace csv
