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

std::string Order(const Outcome& o, const Request& r)
{
    const Shape& shape = o.shape;
    const std::string given = r.settings.order == csv::Order::newestFirst   ? " (--newest-first)"
                              : r.settings.order == csv::Order::oldestFirst ? " (--oldest-first)"
                                                                            : "";
    if (o.columns.setAside) {
        return std::string(o.reversed ? "rows reversed" : "rows in the file's order") + given + ", " +
               ColumnName(shape, *o.columns.setAside) + " not read as dates";
    }
    if (!o.columns.date) {
        return std::string(o.reversed ? "rows reversed" : "rows in the file's order") + given + ": no column of dates";
    }
    if (o.values.Size() < 2) {
        return "one row, by the date of " + ColumnName(shape, *o.columns.date);
    }
    return std::string(o.reversed ? "rows put oldest first by the dates of " : "rows oldest first by the dates of ") +
           ColumnName(shape, *o.columns.date) + (o.reversed ? ", which run newest first" : "");
}

std::string Summary(const Outcome& o, const Request& r, std::size_t otherLinks)
{
    const Shape& shape = o.shape;
    std::string said = "wrote " + Count(o.values.Size(), "value", "values") + " of " +
                       ColumnName(shape, o.columns.value) + " of " + InputName(r) + " to " + OutputName(r) + ": ";
    said += shape.delimiter == 0 ? "one column" : "fields separated by " + DelimiterName(shape.delimiter);
    said += shape.header ? ", a header line" : ", no header line";
    if (o.mark) {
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
        said += ", " + Count(o.missing, "day", "days") + " left out with no value (the first on line " +
                std::to_string(o.firstMissing) + ")";
    }
    if (o.bad > 0) {
        said += ", " + Count(o.bad, "row", "rows") + " left out as not fitting (the first on line " +
                std::to_string(o.firstBad) + ")";
    }
    if (otherLinks > 0) {
        said += "; its " + Count(otherLinks, "other link keeps", "other links keep") + " the old values";
    }
    return said;
}

bool WriteValues(Output& out, const Outcome& o, std::string& why)
{
    if (!out.Begin(why)) {
        return false;
    }
    std::string& pending = out.Pending();
    const Mark mark = o.mark.value_or(Mark::point);
    const bool whole = o.values.Each(o.reversed, [&](std::string_view digits) {
        Normalize(digits, mark, pending);
        pending += Output::lineEnd;
        return out.Written(why);
    });
    return whole && out.Commit(why);
}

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
    if (!out.Prepare(r.output, in.Id(), why)) {
        Say(OutputName(r) + ": cannot write: " + why + "; " + (r.output == "-" ? "nothing written" : "left as it was"));
        return 1;
    }
    r.settings.memory = MemoryLimit();
    Outcome o;
    Failure failure;
    if (!Convert(in, r.settings, o, failure)) {
        const std::string where = InputName(r) + (failure.line > 0 ? ":" + std::to_string(failure.line) : "");
        Say(where + ": " + failure.what + "; " + untouched);
        return 1;
    }
    if (!WriteValues(out, o, why)) {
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
        const std::wstring_view arg(argv[i]);
        args.push_back(Utf8Of(std::u16string(arg.begin(), arg.end())));
    }
    return Guarded(args, OfCodePage(GetACP()));
}
#else
int main(int argc, char* argv[])
{
    return Guarded(std::vector<std::string>(argv + 1, argv + argc), Encoding::automatic);
}
#endif
