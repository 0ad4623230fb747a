// erosodes-csv: one column of a CSV file to Adat.txt, for erosodes. A
// command-line tool as GNU's are: options, --help and --version, messages
// on standard error naming the file and line, status 0 only when the
// output was written whole. The output is written to a file beside it and
// moved into place once whole, so that a failed run leaves it as it was.

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "Convert.h"
#include "Values.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include <cwchar>
#endif

#ifndef EROSODES_VERSION
#error "EROSODES_VERSION must be defined by the build"
#endif

namespace {

constexpr std::string_view program = "erosodes-csv";

constexpr std::string_view usage = R"(Usage: erosodes-csv [OPTION]... [FILE]
Write Adat.txt, the data file of erosodes, from one column of the CSV file
FILE: one value a line, with a full stop and no thousands separators, oldest
day first. With no FILE, or when FILE is -, read standard input.

  -c, --column=NAME|N   the column of values, by the header's name for it or
                          by its number from 1; needed where more than one
                          column holds values
  -d, --delimiter=C     what separates the fields: ',', ';', '|' or 'tab'
                          (by default guessed from the first line)
      --decimal=C       the decimal mark, '.' or ',' (by default taken from
                          a value that reads with one of them only)
      --header          the first line names the columns
      --no-header       the first line is data (by default it is a header
                          unless it holds a value or a date)
      --skip=N          skip N lines before the header, as a bank's preamble
      --newest-first    the rows run newest day first: write them reversed
      --oldest-first    the rows run oldest day first
  -o, --output=FILE     write FILE instead of Adat.txt; - for standard output
  -q, --quiet           say nothing when all went well
      --help            display this help and exit
      --version         output version information and exit

The file may be UTF-8, with or without a byte-order mark, or UTF-16 with its
mark; its lines may end in LF, CR LF or CR; fields may be quoted as RFC 4180
says. Thousands separators are read in the file's convention (1,234.50 or
1.234,50, or spaces). Where a column holds dates, the rows are put oldest
first by them, and dates out of order are an error.

Nothing is written unless every value is read: a value that is no number,
an empty or missing one, a column not found, a quote left open, or values
that read differently with a decimal point and a decimal comma with nothing
in the file to tell which, each stop with status 1 and a message naming the
file and the line, and the output is left as it was.
)";

constexpr std::string_view version = "erosodes-csv (erosodes) " EROSODES_VERSION R"(
Copyright (C) 2026 the erosodes authors.
License MIT: <https://opensource.org/licenses/MIT>.
This is free software: you are free to change and redistribute it.
There is NO WARRANTY, to the extent permitted by law.
)";

// What the command line asked for.
struct Request {
    csv::Settings settings;
    std::string input = "-";
    std::string output = "Adat.txt";
    bool quiet = false;
    bool help = false;
    bool version = false;
};

#ifdef _WIN32
// Windows hands the arguments over as UTF-16; the program works in UTF-8.
std::string Utf8(std::wstring_view wide)
{
    std::string bytes;
    for (const wchar_t w : wide) {
        bytes += static_cast<char>(w & 0xFF);
        bytes += static_cast<char>((w >> 8) & 0xFF);
    }
    std::string text;
    csv::Failure unused;
    csv::Decode("\xFF\xFE" + bytes, text, unused);
    return text;
}

// UTF-8 text in UTF-16, as Windows' wide functions take it.
std::wstring Wide(const std::string& name)
{
    std::wstring wide;
    for (std::size_t i = 0; i < name.size();) {
        const auto c = static_cast<unsigned char>(name[i]);
        const std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        std::uint32_t code = length == 1 ? c : length == 2 ? c & 0x1F : length == 3 ? c & 0x0F : c & 0x07;
        for (std::size_t k = 1; k < length && i + k < name.size(); ++k) {
            code = (code << 6) | (static_cast<unsigned char>(name[i + k]) & 0x3F);
        }
        if (code >= 0x10000) {
            code -= 0x10000;
            wide += static_cast<wchar_t>(0xD800 + (code >> 10));
            wide += static_cast<wchar_t>(0xDC00 + (code & 0x3FF));
        } else {
            wide += static_cast<wchar_t>(code);
        }
        i += length;
    }
    return wide;
}

std::filesystem::path PathOf(const std::string& name)
{
    return Wide(name);
}
#else
// The system's names are bytes, taken as they are.
std::filesystem::path PathOf(const std::string& name)
{
    return name;
}
#endif

// A line on standard error. A Windows console shows UTF-8 bytes in its own
// code page, so there names past ASCII go to it in UTF-16; a file or a pipe
// gets the bytes, as on Linux.
void ErrorLine(const std::string& line)
{
#ifdef _WIN32
    if (_isatty(_fileno(stderr)) != 0) {
        std::wstring wide = Wide(line);
        wide += L'\n';
        std::cerr.flush();
        const int mode = _setmode(_fileno(stderr), _O_U16TEXT);
        // A message that cannot be shown has nowhere else to go.
        static_cast<void>(std::fputws(wide.c_str(), stderr));
        static_cast<void>(std::fflush(stderr));
        _setmode(_fileno(stderr), mode);
        return;
    }
#endif
    std::cerr << line << '\n';
}

void Say(std::string_view message)
{
    ErrorLine(std::string(program) + ": " + std::string(message));
}

bool UsageError(std::string_view message)
{
    Say(message);
    ErrorLine("Try '" + std::string(program) + " --help' for more information.");
    return false;
}

// An option's value into the request; false, having said why, where it is
// not one the option takes.
bool Take(Request& r, std::string_view option, const std::string& value)
{
    if (option == "column") {
        if (value.empty()) {
            return UsageError("--column needs a name or a number");
        }
        r.settings.column = value;
    } else if (option == "delimiter") {
        if (value == "," || value == ";" || value == "|" || value == "\t") {
            r.settings.delimiter = value[0];
        } else if (value == "tab" || value == "\\t") {
            r.settings.delimiter = '\t';
        } else {
            return UsageError("invalid delimiter '" + value + "': it is ',', ';', '|' or 'tab'");
        }
    } else if (option == "decimal") {
        if (value != "." && value != ",") {
            return UsageError("invalid decimal mark '" + value + "': it is '.' or ','");
        }
        r.settings.decimal = value[0];
    } else if (option == "skip") {
        const auto n = csv::ReadCount(value);
        if (!n) {
            return UsageError("invalid number of lines to skip: '" + value + "'");
        }
        r.settings.skip = *n;
    } else if (option == "output") {
        if (value.empty()) {
            return UsageError("--output needs a file name");
        }
        r.output = value;
    }
    return true;
}

struct Option {
    std::string_view name;
    char letter;
    bool takesValue;
};

constexpr Option options[] = {
    {"column", 'c', true},   {"delimiter", 'd', true}, {"decimal", 0, true},      {"header", 0, false},
    {"no-header", 0, false}, {"skip", 0, true},        {"newest-first", 0, false}, {"oldest-first", 0, false},
    {"output", 'o', true},   {"quiet", 'q', false},    {"help", 0, false},        {"version", 0, false},
};

bool Flag(Request& r, std::string_view name)
{
    if (name == "header" || name == "no-header") {
        r.settings.header = name == "header" ? csv::Header::yes : csv::Header::no;
    } else if (name == "newest-first" || name == "oldest-first") {
        r.settings.order = name == "newest-first" ? csv::Order::newestFirst : csv::Order::oldestFirst;
    } else if (name == "quiet") {
        r.quiet = true;
    } else if (name == "help") {
        r.help = true;
    } else if (name == "version") {
        r.version = true;
    }
    return true;
}

// The long option a name or a unique abbreviation of one stands for.
const Option* Long(std::string_view name, bool& ambiguous)
{
    const Option* found = nullptr;
    for (const Option& o : options) {
        if (o.name == name) {
            return &o;
        }
        if (o.name.substr(0, name.size()) == name) {
            ambiguous = found != nullptr;
            found = &o;
        }
    }
    return ambiguous ? nullptr : found;
}

// A long option, --name or --name=value, whose value may be the next
// argument; i steps past what it takes.
bool ParseLong(const std::vector<std::string>& args, std::size_t& i, Request& r)
{
    const std::string& arg = args[i];
    const std::size_t equals = arg.find('=');
    const std::string name = arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    bool ambiguous = false;
    const Option* o = Long(name, ambiguous);
    if (o == nullptr) {
        return UsageError(ambiguous ? "option '--" + name + "' is ambiguous" : "unrecognized option '--" + name + "'");
    }
    const std::string full = "option '--" + std::string(o->name) + "'";
    if (!o->takesValue) {
        return equals == std::string::npos ? Flag(r, o->name) : UsageError(full + " doesn't allow an argument");
    }
    if (equals != std::string::npos) {
        return Take(r, o->name, arg.substr(equals + 1));
    }
    if (i + 1 >= args.size()) {
        return UsageError(full + " requires an argument");
    }
    return Take(r, o->name, args[++i]);
}

// Short options, several in one argument, the one that takes a value
// taking the rest of it or the next argument.
bool ParseShort(const std::vector<std::string>& args, std::size_t& i, Request& r)
{
    const std::string& arg = args[i];
    for (std::size_t k = 1; k < arg.size(); ++k) {
        const Option* o = nullptr;
        for (const Option& candidate : options) {
            if (candidate.letter != 0 && candidate.letter == arg[k]) {
                o = &candidate;
            }
        }
        const std::string letter(1, arg[k]);
        if (o == nullptr) {
            return UsageError("invalid option -- '" + letter + "'");
        }
        if (!o->takesValue) {
            Flag(r, o->name);
            continue;
        }
        if (k + 1 < arg.size()) {
            return Take(r, o->name, arg.substr(k + 1));
        }
        if (i + 1 >= args.size()) {
            return UsageError("option requires an argument -- '" + letter + "'");
        }
        return Take(r, o->name, args[++i]);
    }
    return true;
}

bool Parse(const std::vector<std::string>& args, Request& r)
{
    std::vector<std::string> operands;
    bool optionsEnd = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnd || arg == "-" || arg.size() < 2 || arg[0] != '-') {
            operands.push_back(arg);
        } else if (arg == "--") {
            optionsEnd = true;
        } else if (!(arg[1] == '-' ? ParseLong(args, i, r) : ParseShort(args, i, r))) {
            return false;
        }
    }
    if (operands.size() > 1) {
        return UsageError("extra operand '" + operands[1] + "'");
    }
    if (!operands.empty()) {
        r.input = operands[0];
    }
    return true;
}

// untouched says what became of the output.
bool ReadInput(const std::string& name, std::string& bytes, const std::string& untouched)
{
    if (name == "-") {
#ifdef _WIN32
        // The bytes as they are: no CR LF made LF, no Ctrl-Z taken for the end.
        _setmode(_fileno(stdin), _O_BINARY);
#endif
        bytes.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        if (std::cin.bad()) {
            Say("standard input: read error; " + untouched);
            return false;
        }
        return true;
    }
    const std::filesystem::path path = PathOf(name);
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        Say(name + ": Is a directory; " + untouched);
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Say(name + ": " + std::generic_category().message(errno) + "; " + untouched);
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        Say(name + ": read error; " + untouched);
        return false;
    }
    return true;
}

// One value a line, in text mode: CR LF on Windows, as its tools write text.
bool WriteValues(std::ostream& out, const std::vector<std::string>& values)
{
    for (const std::string& value : values) {
        out << value << '\n';
    }
    out.flush();
    return static_cast<bool>(out);
}

// Into a new file beside the output, moved over it once whole.
bool WriteOutput(const std::string& name, const std::vector<std::string>& values)
{
    if (name == "-") {
        if (!WriteValues(std::cout, values)) {
            Say("write error");
            return false;
        }
        return true;
    }
    const std::filesystem::path path = PathOf(name);
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        Say(name + ": Is a directory; nothing written");
        return false;
    }
    const auto stamp = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::filesystem::path part;
    for (unsigned long long n = stamp % 1000000;; ++n) {
        part = path;
        part += "." + std::to_string(n) + ".part";
        if (!std::filesystem::exists(part, error)) {
            break;
        }
    }
    bool written = false;
    {
        std::ofstream out(part, std::ios::trunc);
        written = out && WriteValues(out, values);
        out.close();
        written = written && !out.fail();
    }
    if (written) {
        std::filesystem::rename(part, path, error);
        if (!error) {
            return true;
        }
    }
    const int why = errno;
    std::filesystem::remove(part, error);
    Say(name + ": cannot write: " + (written ? error.message() : std::generic_category().message(why)) +
        "; left as it was");
    return false;
}

std::string Describe(const std::string& input, const std::string& output, const csv::Outcome& o)
{
    std::string column = "column " + std::to_string(o.column);
    if (!o.columnName.empty()) {
        column += " (\"" + o.columnName + "\")";
    }
    std::string said = "wrote " + std::to_string(o.values.size()) + " values of " + column + " of " +
                       (input == "-" ? "standard input" : input) + " to " +
                       (output == "-" ? "standard output" : output) + ": ";
    if (o.delimiter == 0) {
        said += "one column, no delimiter on its first line";
    } else {
        said += "fields separated by " + csv::DelimiterName(o.delimiter) +
                (o.delimiterGuessed ? " (guessed from its first line)" : "");
    }
    said += o.header ? ", a header line" : ", no header line";
    if (o.decimal != 0) {
        said += std::string(o.decimal == ',' ? ", decimal comma" : ", decimal point") +
                (o.decimalGuessed ? " (from the values)" : "");
    }
    if (o.reversedByDates) {
        said += ", rows put oldest first by the dates of column " + std::to_string(o.dateColumn);
    } else if (o.reversed) {
        said += ", rows reversed (--newest-first)";
    } else if (o.dateColumn != 0) {
        said += ", rows oldest first by the dates of column " + std::to_string(o.dateColumn);
    }
    return said;
}

int Run(const std::vector<std::string>& args)
{
    Request r;
    if (!Parse(args, r)) {
        return 1;
    }
    if (r.help || r.version) {
        std::cout << (r.help ? usage : version) << std::flush;
        if (!std::cout) {
            Say("write error");
            return 1;
        }
        return 0;
    }
    std::string bytes;
    const std::string untouched = r.output == "-" ? "nothing written" : r.output + " left as it was";
    if (!ReadInput(r.input, bytes, untouched)) {
        return 1;
    }
    csv::Outcome outcome;
    csv::Failure failure;
    if (!csv::Convert(bytes, r.settings, outcome, failure)) {
        const std::string where =
            (r.input == "-" ? std::string("standard input") : r.input) +
            (failure.line > 0 ? ":" + std::to_string(failure.line) : std::string());
        Say(where + ": " + failure.what + "; " + untouched);
        return 1;
    }
    if (!WriteOutput(r.output, outcome.values)) {
        return 1;
    }
    if (!r.quiet) {
        Say(Describe(r.input, r.output, outcome));
    }
    return 0;
}

}  // namespace

#ifdef _WIN32
// The arguments in UTF-16, as Windows has them: names past the ANSI code
// page, as árfolyam.csv or --column=Záró, arrive whole (MinGW links this
// entry with -municode).
int wmain(int argc, wchar_t* argv[])
{
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        args.push_back(Utf8(argv[i]));
    }
    return Run(args);
}
#else
int main(int argc, char* argv[])
{
    return Run(std::vector<std::string>(argv + 1, argv + argc));
}
#endif
