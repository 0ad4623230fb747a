// erosodes-csv: one column of a CSV file to Adat.txt, for erosodes. A
// command-line tool as GNU's are: options, --help and --version, messages
// on standard error naming the file and line, status 0 only when the
// output was written whole, and the output left as it was otherwise.

#include <cstddef>
#include <new>
#include <string>
#include <vector>

#include "Console.h"
#include "Convert.h"
#include "Delimiter.h"
#include "Input.h"
#include "Memory.h"
#include "Options.h"
#include "Output.h"
#include "Words.h"

#ifdef _WIN32
#include <windows.h>

#include "Text.h"
#endif

namespace {

using namespace csv;

void Say(const std::string& message)
{
    ErrorLine("erosodes-csv: " + message);
}

std::string InputName(const Request& r)
{
    return r.input == "-" ? "standard input" : r.input;
}

std::string OutputName(const Request& r)
{
    return r.output == "-" ? "standard output" : r.output;
}

// Words the row order for Summary. The tests run from special to general, and their order matters:
// a column set aside is named first, then the absence of dates, then a single row, and the last
// lines may then dereference o.columns.date.
std::string Order(const Outcome& o, const Request& r)
{
    const Shape& shape = o.shape;
    const std::string given = r.settings.order == csv::Order::newestFirst   ? " (--newest-first)"
                              : r.settings.order == csv::Order::oldestFirst ? " (--oldest-first)"
                                                                            : "";
    // The dates had no say here, so the text gives the direction alone, with the option that set
    // it, and names the column passed over. A file kept as it stands under --date-column=none
    // reads "rows in the file's order, ... not read as dates (--date-column=none)".
    if (o.columns.setAside) {
        return std::string(o.reversed ? "rows reversed" : "rows in the file's order") + given + ", " +
               ColumnName(shape, *o.columns.setAside) + " not read as dates" +
               (r.settings.dateColumn == "none" ? " (--date-column=none)" : "");
    }
    if (!o.columns.date) {
        return std::string(o.reversed ? "rows reversed" : "rows in the file's order") + given + ": no column of dates";
    }
    // The date column is known to be set from here on. One value has no direction, so neither
    // "reversed" nor "oldest first" is claimed for it.
    if (o.values.Size() < 2) {
        return "one row, by the date of " + ColumnName(shape, *o.columns.date);
    }
    const std::string times = o.columns.time ? " and the times of " + ColumnName(shape, *o.columns.time) : "";
    return std::string(o.reversed ? "rows put oldest first by the dates of " : "rows oldest first by the dates of ") +
           ColumnName(shape, *o.columns.date) + times + (o.reversed ? ", which run newest first" : "");
}

// The options that repeat the reading, for a user to check it or pin it.
std::string ReadAs(const Outcome& o, const Request& r)
{
    const Shape& shape = o.shape;
    std::string options;
    const auto add = [&](const std::string& option) { options += " " + option; };
    if (shape.sheet) {
        add("--sheet=" + std::to_string(o.sheetNumber));
    }
    if (r.settings.skip > 0) {
        add("--skip=" + std::to_string(r.settings.skip));
    }
    if (!shape.sheet) {
        const std::string delimiter = DelimiterOption(shape.delimiter);
        const bool plain = shape.delimiter == ',' || shape.delimiter == 0 || shape.delimiter == '\t' ||
                           shape.delimiter == ' ';
        // A delimiter outside the plain four is put in quotes, because a shell would take a bare ;
        // or | as its own. The last character is cut off and added again quoted: an option ending
        // in =; comes out ending in =';'.
        add(plain ? delimiter : delimiter.substr(0, delimiter.size() - 1) + "'" + delimiter.back() + "'");
        if (o.encoding != Encoding::automatic && o.encoding != Encoding::utf8) {
            add("--encoding=" + std::string(NameOf(o.encoding)));
        }
        if (o.mark) {
            add(*o.mark == Mark::comma ? "--decimal=," : "--decimal=.");
        }
    }
    add(shape.header ? "--header" : "--no-header");
    add(ColumnOption(shape, "column", o.columns.value));
    if (o.columns.date) {
        add(ColumnOption(shape, "date-column", *o.columns.date));
    } else if (o.columns.setAside || !r.settings.dateColumn.empty()) {
        // Without this the repeated command could settle on a date column by itself, where this
        // run was told to use none or set one aside.
        add("--date-column=none");
    }
    if (r.settings.order == csv::Order::newestFirst) {
        add("--newest-first");
    } else if (r.settings.order == csv::Order::oldestFirst) {
        add("--oldest-first");
    }
    // Decided by what was left out, not by what was asked: --skip-missing given for a file with no
    // missing day is not repeated. The bad rows below follow the same rule.
    if (o.missing > 0) {
        add("--skip-missing");
    }
    if (o.bad > 0) {
        add("--skip-bad-rows");
    }
    return "read as:" + options;
}

// What was read: the column, and in a sheet the sheet and its rows.
std::string Source(const Outcome& o, const Request& r)
{
    const Shape& shape = o.shape;
    std::string said = ColumnName(shape, o.columns.value) + " of ";
    if (shape.sheet) {
        said += "sheet " + Quoted(o.sheet) + ", rows " + std::to_string(o.firstRow) + " to " +
                std::to_string(o.lastRow) + ", of ";
    }
    return said + InputName(r);
}

std::string Summary(const Outcome& o, const Request& r, std::size_t otherLinks)
{
    const Shape& shape = o.shape;
    std::string said = "wrote " + Count(o.values.Size(), "value", "values") + " of " + Source(o, r) + " to " +
                       OutputName(r) + ": ";
    if (shape.sheet) {
        said += o.kind;
    } else {
        said += shape.delimiter == 0 ? "one column" : "fields separated by " + DelimiterName(shape.delimiter);
    }
    said += shape.header ? ", a header line" : ", no header line";
    // The mark is empty where no value depended on it, and for a sheet it is not mentioned, here
    // or in ReadAs.
    if (o.mark && !shape.sheet) {
        said += *o.mark == Mark::comma ? ", decimal comma" : ", decimal point";
    }
    if (!o.unit.empty()) {
        said += ", values in " + Quoted(o.unit);
    }
    if (o.encoding != Encoding::automatic && o.encoding != Encoding::utf8) {
        said += ", read as " + std::string(NameOf(o.encoding));
    }
    said += ", " + Order(o, r);
    if (o.missing > 0) {
        said += ", " + Count(o.missing, "day", "days") + " left out with no value (the first on " +
                (shape.sheet ? "row " : "line ") + std::to_string(o.firstMissing) + ")";
    }
    if (o.bad > 0) {
        said += ", " + Count(o.bad, "row", "rows") + " left out as not fitting (the first on " +
                (shape.sheet ? "row " : "line ") + std::to_string(o.firstBad) + ")";
    }
    if (o.sharedDays > 0) {
        said += ", " + Count(o.sharedDays, "day", "days") + " on more than one row, kept in the file's order";
    }
    if (otherLinks > 0) {
        said += "; its " + Count(otherLinks, "other link keeps", "other links keep") + " the old values";
    }
    return said + "; " + ReadAs(o, r);
}

// Writes the values through out, which Prepare must have readied. Begin comes before the first
// line and Commit after the last; Commit is skipped once a write has failed, so a partial result
// is not committed. On false, why holds the reason.
bool WriteValues(Output& out, const Outcome& o, std::string& why)
{
    if (!out.Begin(why)) {
        return false;
    }
    std::string& pending = out.Pending();
    // Where all values read the same under both conventions there is no mark, and either would
    // give the same text, so the point stands in.
    const Mark mark = o.mark.value_or(Mark::point);
    // Each line is appended to the output's own pending buffer, and Written is called after it so
    // that Output can pass the bytes on. Its result goes back to Each, whose own result tells
    // whether the lines were written to the end.
    const bool whole = o.values.Each(o.reversed, [&](std::string_view digits) {
        ValueText(digits, mark, pending);
        pending += Output::lineEnd;
        return out.Written(why);
    });
    return whole && out.Commit(why);
}

// Carries out one command and returns the exit status, 0 or 1. The whole input is converted before
// WriteValues starts, so a file that is refused costs the old output nothing. Parse errors, a
// failed open, a failed conversion and a failed write each return at once with their own message.
int Run(const std::vector<std::string>& args, Encoding fallback)
{
    Request r;
    std::vector<std::string> error;
    const Action action = Parse(args, r, error);
    if (action == Action::fail) {
        Say(error.front());
        ErrorLine(error.back());
        return 1;
    }
    if (action != Action::run) {
        if (!WriteOut(action == Action::help ? Usage() : Version())) {
            Say("write error");
            return 1;
        }
        return 0;
    }
    // The system's code page is a guess for files that do not say what they are; an encoding named
    // by the user leaves no room for one.
    if (r.settings.encoding == Encoding::automatic) {
        r.settings.fallback = fallback;
    }
    const std::string untouched = r.output == "-" ? "nothing written" : r.output + " left as it was";
    InputFile in;
    std::string why;
    if (!in.Open(r.input, why)) {
        Say(InputName(r) + ": " + why + "; " + untouched);
        return 1;
    }
    Output out;
    // Needs the input already open, since the identity of the input file is handed over for the
    // output to be compared with. It also comes before the conversion, so an output that cannot be
    // written is reported without reading a long file first.
    if (!out.Prepare(r.output, in.Id(), why)) {
        Say(OutputName(r) + ": cannot write: " + why + "; " + (r.output == "-" ? "nothing written" : "left as it was"));
        return 1;
    }
    r.settings.memory = MemoryLimit();
    Outcome o;
    Failure failure;
    if (!Convert(in, r.settings, o, failure)) {
        // In a sheet the place is its name and row, as the spreadsheet shows
        // them, unless the message names its cell itself.
        std::string where = InputName(r);
        if (o.shape.sheet && failure.what.rfind("sheet \"", 0) == std::string::npos) {
            where += ": sheet " + Quoted(o.sheet) + (failure.line > 0 ? ", row " + std::to_string(failure.line) : "");
        } else if (!o.shape.sheet && failure.line > 0) {
            where += ":" + std::to_string(failure.line);
        }
        Say(where + ": " + failure.what + "; " + untouched);
        return 1;
    }
    if (!WriteValues(out, o, why)) {
        // Into decides what may be promised: where it is true the target itself may hold part of
        // the values, so the message cannot say that it was left as it was.
        Say(OutputName(r) + ": cannot write: " + why + "; " + (out.Into() ? "what was written is not whole" : "left as it was"));
        return 1;
    }
    if (!r.quiet) {
        Say(Summary(o, r, out.OtherLinks()));
    }
    return 0;
}

// The run, with memory that cannot be had for the little the program
// allocates beside its values a message too, not an abort.
int Guarded(const std::vector<std::string>& args, Encoding fallback)
{
    try {
        return Run(args, fallback);
    } catch (const std::bad_alloc&) {
        Say("out of memory; the output is left as it was");
        return 1;
    }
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
        // wchar_t is 16 bits wide on Windows, so copying unit by unit into char16_t loses nothing,
        // surrogate pairs included.
        const std::wstring_view arg(argv[i]);
        args.push_back(Utf8Of(std::u16string(arg.begin(), arg.end())));
    }
    // The ANSI code page becomes the fallback encoding for files that turn out not to be UTF-8.
    // Code page 65001, which is UTF-8 itself, maps to automatic and so adds no fallback.
    return Guarded(args, OfCodePage(GetACP()));
}
#else
int main(int argc, char* argv[])
{
    // Encoding::automatic as the fallback means that there is none: bytes that are not UTF-8 are
    // then passed through as they are.
    return Guarded(std::vector<std::string>(argv + 1, argv + argc), Encoding::automatic);
}
#endif
