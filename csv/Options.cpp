// One table of the options, each with the handler that takes it: its name,
// letter and whether it takes a value are written there once, and the
// parser knows no option by name but --help and --version.

#include "Options.h"

#include <array>

#include "Text.h"
#include "Values.h"

#ifndef EROSODES_VERSION
#error "EROSODES_VERSION must be defined by the build"
#endif

namespace csv {

namespace {

// The text is kept by hand apart from the options table, so an option added, renamed or given a
// value there has to be changed here as well. As a raw string it goes out as laid out, line breaks
// and quotes included.
constexpr std::string_view usage = R"(Usage: erosodes-csv [OPTION]... [FILE]
Write Adat.txt, the data file of erosodes, from one column of FILE, a CSV
file or a spreadsheet (.xlsx, .ods): one value a line, with a full stop and
no thousands separators, oldest day first. With no FILE, or when FILE is -,
read standard input.

Mandatory arguments to long options are mandatory for short options too.
  -c, --column=NAME|N     the column of values, by the header's name for it or
                            by its number from 1 (#N where N is a name too,
                            "NAME" in double quotes for the name alone), in a
                            spreadsheet by its letter too (C); needed where
                            more than one column holds values
      --date-column=NAME|N  the column of dates to put the rows in order by,
                            or 'none' to keep the file's order; by default
                            the first other column of dates
      --sheet=NAME|N      the spreadsheet's sheet, by name or number from 1;
                            by default the first
  -d, --delimiter=C       what parts the fields: ',', ';', '|', 'tab',
                            'space' (runs of blanks) or 'none' (one column);
                            by default found from the lines (not for a
                            spreadsheet, whose cells are apart)
      --decimal=C         the decimal mark, '.' or ','; by default found
                            from a value that reads with one of them only
                            (in a spreadsheet, of the text cells that hold
                            numbers; its stored numbers have none)
  -e, --encoding=NAME     the file's encoding: utf-8, utf-16, windows-1250,
                            windows-1252, iso-8859-2, macintosh and others;
                            by default UTF-8 or UTF-16 by their marks and
                            bytes (on Windows, else the system's code page);
                            not for a spreadsheet, whose text is Unicode
      --header            the first line names the columns
      --no-header         the first line is data (by default found by
                            comparing its cells with the rest)
      --skip=N            skip N lines before the header, as a preamble
      --skip-missing      leave out days whose value is missing (empty, NA,
                            N/A, null, NaN, ., -), saying how many
      --skip-bad-rows     leave out rows that do not fit the file's shape (a
                            total line, a date that is none), saying how many
      --newest-first      the rows run newest day first: write them reversed
      --oldest-first      the rows run oldest day first
  -o, --output=FILE       write FILE instead of Adat.txt; - for standard output
  -q, --quiet             say nothing when all went well
      --help              display this help and exit
      --version           output version information and exit

The delimiter, the header, the column of values and the column of dates are
found from the file's first lines, and every row is then held to them: each
column keeps its kind (values, dates, text) and each row the header's width.
Where a column holds dates, the rows are put oldest first by them, rows of
one date keeping the file's order, and dates out of order are an error. The
summary ends with the options that repeat the reading. Values may carry a currency or a unit
(401,25 Ft, $401.25); thousands separators are read in the file's
convention (1,234.50, 1.234,50 or 1 234,50).

A spreadsheet is read as it is stored, found by its content whatever its
name: numbers as the stored numbers, dates by their cells' formats, formulas
by the values saved with them, the first sheet unless --sheet says another.

Nothing is written unless every value is read: a value that is no number,
a missing one, a row that does not fit, a column not found, values that read
differently with a decimal point and a decimal comma with nothing in the
file to tell which, each stop with status 1 and a message naming the file,
the line and the option that helps, and the output is left as it was.
)";

// The macro has to expand to a string literal, since it is joined to its neighbours at compile
// time; a bare number or word would not compile. The raw part opens with a line break, which ends
// the version's line.
constexpr std::string_view version = "erosodes-csv (erosodes) " EROSODES_VERSION R"(
Copyright (C) 2026 the erosodes authors.
License MIT: <https://opensource.org/licenses/MIT>.
This is free software: you are free to change and redistribute it.
There is NO WARRANTY, to the extent permitted by law.
)";

using Handler = bool (*)(Request& r, std::string_view value, std::string& why);

// A row of the table. A handler stores what it was given in the request and returns true, or puts
// the reason in its last argument and returns false, which Take turns into a failure.
struct Option {
    // Without the leading dashes, as Long compares it with the argument once they are cut off.
    std::string_view name;
    // 0 where the option has no short form.
    char letter;
    bool takesValue;
    // Null for the options that end the parse instead of changing the request; Take looks for that
    // before it calls.
    Handler take;
};

// The text is stored as given, whether it is a name or a number, and nothing here checks that such
// a column exists. An empty value can come from --column= or from an empty next argument.
bool Column(Request& r, std::string_view value, std::string& why)
{
    if (value.empty()) {
        why = "--column needs a name or a number";
        return false;
    }
    r.settings.column = value;
    return true;
}

// The word none gets no treatment of its own here: it is stored like a name, for the reader of the
// settings to tell apart.
bool DateColumn(Request& r, std::string_view value, std::string& why)
{
    if (value.empty()) {
        why = "--date-column needs a name, a number or 'none'";
        return false;
    }
    r.settings.dateColumn = value;
    return true;
}

bool SheetOption(Request& r, std::string_view value, std::string& why)
{
    if (value.empty()) {
        why = "--sheet needs a name or a number";
        return false;
    }
    r.settings.sheet = value;
    return true;
}

// The setting holds one character, so the words are turned into the character they stand for.
// Anything else is refused, a longer run such as ;; included, because the whole value is compared
// and not its start.
bool DelimiterOption(Request& r, std::string_view value, std::string& why)
{
    if (value == "," || value == ";" || value == "|" || value == "\t") {
        r.settings.delimiter = value[0];
    } else if (value == "tab" || value == "\\t") {
        // Besides the word and a real tab character, the two characters backslash and t are taken,
        // as a shell passes them on in quotes.
        r.settings.delimiter = '\t';
    } else if (value == "space" || value == " ") {
        r.settings.delimiter = ' ';
    } else if (value == "none") {
        // 0 is no delimiter at all, which leaves each line as one column.
        r.settings.delimiter = 0;
    } else {
        why = "invalid delimiter '" + std::string(value) + "': it is ',', ';', '|', 'tab', 'space' or 'none'";
        return false;
    }
    return true;
}

bool Decimal(Request& r, std::string_view value, std::string& why)
{
    if (value != "." && value != ",") {
        why = "invalid decimal mark '" + std::string(value) + "': it is '.' or ','";
        return false;
    }
    // Only the two marks get past the test above, so what is not a point is a comma.
    r.settings.decimal = value == "." ? Mark::point : Mark::comma;
    return true;
}

bool EncodingOption(Request& r, std::string_view value, std::string& why)
{
    // The lookup decides which spellings count, and the message lists the names from the same
    // module, so a new encoding needs no change here.
    const auto e = EncodingNamed(value);
    if (!e) {
        why = "invalid encoding '" + std::string(value) + "': it is " + std::string(EncodingNames());
        return false;
    }
    r.settings.encoding = *e;
    return true;
}

bool Skip(Request& r, std::string_view value, std::string& why)
{
    const auto n = ReadCount(value);
    // This asks whether a count was read, not whether it is zero.
    if (!n) {
        why = "invalid number of lines to skip: '" + std::string(value) + "'";
        return false;
    }
    r.settings.skip = *n;
    return true;
}

// A single dash is stored like any name; it is the output's own code that takes it for standard
// output.
bool OutputOption(Request& r, std::string_view value, std::string& why)
{
    if (value.empty()) {
        why = "--output needs a file name";
        return false;
    }
    r.output = value;
    return true;
}

// The size has to match the entries: one too many does not compile, and one too few leaves a blank
// entry that the searches would walk over. Handlers that set an enum end in a comma and true, as
// the assignment itself is no bool, while those that set a flag return the true they assign.
// Opposites such as --header and --no-header write one field, so the later on the command line
// wins. Long lists ambiguous names in this order.
constexpr std::array<Option, 17> options{{
    {"column", 'c', true, Column},
    {"date-column", 0, true, DateColumn},
    {"sheet", 0, true, SheetOption},
    {"delimiter", 'd', true, DelimiterOption},
    {"decimal", 0, true, Decimal},
    {"encoding", 'e', true, EncodingOption},
    {"header", 0, false, [](Request& r, std::string_view, std::string&) { return (r.settings.header = Header::yes, true); }},
    {"no-header", 0, false, [](Request& r, std::string_view, std::string&) { return (r.settings.header = Header::no, true); }},
    {"skip", 0, true, Skip},
    {"skip-missing", 0, false, [](Request& r, std::string_view, std::string&) { return r.settings.skipMissing = true; }},
    {"skip-bad-rows", 0, false, [](Request& r, std::string_view, std::string&) { return r.settings.skipBadRows = true; }},
    {"newest-first", 0, false,
     [](Request& r, std::string_view, std::string&) { return (r.settings.order = Order::newestFirst, true); }},
    {"oldest-first", 0, false,
     [](Request& r, std::string_view, std::string&) { return (r.settings.order = Order::oldestFirst, true); }},
    {"output", 'o', true, OutputOption},
    {"quiet", 'q', false, [](Request& r, std::string_view, std::string&) { return r.quiet = true; }},
    {"help", 0, false, nullptr},
    {"version", 0, false, nullptr},
}};

// The second line of each failure, after the message itself.
constexpr std::string_view tryHelp = "Try 'erosodes-csv --help' for more information.";

// A parse in progress: the arguments, where it stands, and what it found.
class Parser {
public:
    // The arguments, the request and the error lines are held by reference and have to outlive the
    // parser.
    Parser(const std::vector<std::string>& a, Request& r, std::vector<std::string>& e) : args(a), request(r), error(e)
    {
    }

    Action Run();

private:
    // Replaces whatever the error lines held and returns the fail action, so that a caller can
    // report and leave in one statement.
    Action Fail(std::string message)
    {
        error = {std::move(message), std::string(tryHelp)};
        return Action::fail;
    }
    // An option met, with its value where it takes one.
    Action Take(const Option& o, std::string_view value)
    {
        // Of the options with no handler, the one not named help is taken for --version, so a
        // third such option would need a case of its own.
        if (o.take == nullptr) {
            return o.name == "help" ? Action::help : Action::version;
        }
        std::string why;
        // Action::run means that the parse goes on, not that it is over.
        return o.take(request, value, why) ? Action::run : Fail(why);
    }
    Action Long();
    Action Short();

    const std::vector<std::string>& args;
    Request& request;
    std::vector<std::string>& error;
    // The argument being read. Long and Short move it on when they take the next argument as a
    // value, so that the loop in Run does not read that value again as an option or operand.
    std::size_t i = 0;
};

// Looks the name up whole first and as a prefix otherwise, then finds the value. With --dec=, the
// name is dec, which only decimal begins with, and the value is a comma; --de=, fits both
// delimiter and decimal and is refused.
Action Parser::Long()
{
    const std::string& arg = args[i];
    const std::size_t equals = arg.find('=');
    // In --skip=3 the equals sign is at 6, so 4 characters from 2 give skip. Without one the name
    // runs to the end.
    const std::string name = arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    const Option* found = nullptr;
    std::string possibilities;
    for (const Option& o : options) {
        // A whole name wins over the longer ones it begins: --skip would otherwise be ambiguous
        // with --skip-missing and --skip-bad-rows. Clearing the list drops prefixes met earlier in
        // the table.
        if (o.name == name) {
            found = &o;
            possibilities.clear();
            break;
        }
        if (o.name.substr(0, name.size()) == name) {
            possibilities += " '--" + std::string(o.name) + "'";
            found = found == nullptr ? &o : found;
        }
    }
    if (found == nullptr) {
        return Fail("unrecognized option '--" + name + "'");
    }
    // Each possibility starts with a space and holds no other, so a space after the first
    // character means at least two of them.
    if (possibilities.find(' ', 1) != std::string::npos) {
        return Fail("option '--" + name + "' is ambiguous; possibilities:" + possibilities);
    }
    // Messages give the full name even where the user shortened it.
    const std::string full = "option '--" + std::string(found->name) + "'";
    if (!found->takesValue) {
        // An equals sign is refused even with nothing after it, as in --quiet=.
        return equals == std::string::npos ? Take(*found, {}) : Fail(full + " doesn't allow an argument");
    }
    if (equals != std::string::npos) {
        // The cut is at the first equals sign, so --column=a=b asks for the column a=b.
        return Take(*found, std::string_view(arg).substr(equals + 1));
    }
    if (i + 1 >= args.size()) {
        return Fail(full + " requires an argument");
    }
    // The next argument is the value whatever it looks like: --output --quiet writes to a file
    // named --quiet.
    return Take(*found, args[++i]);
}

// Reads the letters of one argument from left to right until one takes a value, which uses up the
// rest. In -qc3, q is set and then c gets 3; in -qc 3 the value is the next argument.
Action Parser::Short()
{
    const std::string& arg = args[i];
    for (std::size_t k = 1; k < arg.size(); ++k) {
        const Option* found = nullptr;
        for (const Option& o : options) {
            // 0 marks an option without a letter and is ruled out before the comparison. The loop
            // does not stop at a match, so letters have to be unique or the last in the table
            // would win.
            found = o.letter != 0 && o.letter == arg[k] ? &o : found;
        }
        const std::string letter(1, arg[k]);
        if (found == nullptr) {
            return Fail("invalid option -- '" + letter + "'");
        }
        if (!found->takesValue) {
            const Action a = Take(*found, {});
            if (a != Action::run) {
                return a;
            }
            continue;
        }
        if (k + 1 < arg.size()) {
            // An equals sign is not skipped here, unlike in Long: -c=3 gives the value =3.
            return Take(*found, std::string_view(arg).substr(k + 1));
        }
        if (i + 1 >= args.size()) {
            return Fail("option requires an argument -- '" + letter + "'");
        }
        return Take(*found, args[++i]);
    }
    return Action::run;
}

// Options and operands may be mixed. The first action other than run ends the parse at once, so
// --help before a bad option shows the help, and after it the error stands.
Action Parser::Run()
{
    std::vector<std::string> operands;
    bool optionsEnd = false;
    for (i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An empty argument and a single dash are operands, and the length test keeps the reads of
        // the first two characters in range.
        if (optionsEnd || arg == "-" || arg.size() < 2 || arg[0] != '-') {
            operands.push_back(arg);
            continue;
        }
        // Only the first one is dropped; a second -- is an operand, as the test above then comes
        // first.
        if (arg == "--") {
            optionsEnd = true;
            continue;
        }
        const Action a = arg[1] == '-' ? Long() : Short();
        if (a != Action::run) {
            return a;
        }
    }
    // Checked once all options are read, so a bad option is reported before an extra operand.
    if (operands.size() > 1) {
        return Fail("extra operand '" + operands[1] + "'");
    }
    // With no operand the request keeps the input it came with.
    if (!operands.empty()) {
        request.input = operands[0];
    }
    return Action::run;
}

}  // namespace

// The request is changed as the options are met, so after a failure it may hold part of them; the
// error lines are touched only on failure. An option given twice keeps its last value.
Action Parse(const std::vector<std::string>& args, Request& request, std::vector<std::string>& error)
{
    return Parser(args, request, error).Run();
}

std::string_view Usage()
{
    return usage;
}

std::string_view Version()
{
    return version;
}

}  // namespace csv
