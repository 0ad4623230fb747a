// Each candidate delimiter splits the sample; its score is the pattern
// score of the data consistency measure (rows of one width score most,
// one field a row next to nothing) times the share of its cells that are
// values, dates or empty. A comma or a blank that the best reading without
// it finds only inside values is a decimal mark or a thousands separator,
// not a delimiter; where both readings are whole, the user is asked.

#include "Dialect.h"

#include <algorithm>
#include <array>
#include <deque>
#include <map>

#include "Dates.h"
#include "Text.h"
#include "Values.h"
#include "Words.h"

namespace csv {

namespace {

// Enough lines to see a file's shape, few enough to read them at once: a
// thousand, or fewer where they hold many fields.
constexpr std::size_t sampleRows = 1000;
constexpr std::size_t sampleFields = 500000;

// The sample's records, their fields in the sample's text or in copies
// where quotes were undone.
struct Rows {
    std::vector<Record> rows;
    std::deque<std::string> copies;
    Failure failure;  // where a record has too many fields
};

void Split(std::string_view text, bool final, Delimiter d, std::size_t firstLine, Rows& out)
{
    Splitter splitter(d, false);
    std::size_t pos = 0;
    std::size_t line = firstLine;
    Record r;
    std::string why;
    std::size_t fields = 0;
    while (out.rows.size() < sampleRows && (fields < sampleFields || out.rows.size() < 2)) {
        const Splitter::Result result = splitter.Split(text, pos, final, line, r, why);
        if (result == Splitter::Result::failed) {
            out.failure = {line, why};
        }
        if (result != Splitter::Result::record) {
            break;
        }
        fields += r.fields.size();
        if (Width(r) == 0) {
            continue;
        }
        for (std::string_view& f : r.fields) {
            const bool inside = f.data() >= text.data() && f.data() + f.size() <= text.data() + text.size();
            if (!inside) {
                out.copies.emplace_back(f);
                f = out.copies.back();
            }
        }
        out.rows.push_back(r);
    }
}

enum class Cell { missing, value, date, text };

Cell TypeOf(std::string_view cell)
{
    if (IsMissing(cell)) {
        return Cell::missing;
    }
    if (ReadDate(cell).orders != 0) {
        return Cell::date;
    }
    const Number n = ReadNumber(cell);
    return n.point || n.comma ? Cell::value : Cell::text;
}

// Whether every row has as many fields as the first, those left empty
// at their ends among them.
bool Consistent(const Rows& r)
{
    return std::all_of(r.rows.begin(), r.rows.end(),
                       [&](const Record& row) { return row.fields.size() == r.rows.front().fields.size(); });
}

// The data consistency measure: the pattern score of the rows' numbers of
// fields times the share of typed cells.
double Score(const Rows& r)
{
    // One field a row scores next to nothing, as the measure has it, so
    // that a delimiter that splits the rows evenly wins over none.
    constexpr double alpha = 1e-3;
    std::map<std::size_t, std::size_t> widths;
    std::size_t cells = 0;
    std::size_t typed = 0;
    for (const Record& row : r.rows) {
        const std::size_t w = std::max<std::size_t>(row.fields.size(), 1);
        ++widths[w];
        for (std::size_t i = 0; i < w; ++i) {
            ++cells;
            typed += static_cast<std::size_t>(TypeOf(Field(row, i)) != Cell::text);
        }
    }
    if (widths.empty()) {
        return 0;
    }
    double pattern = 0;
    for (const auto& [width, count] : widths) {
        pattern += static_cast<double>(count) *
                   std::max(alpha, static_cast<double>(width - 1) / static_cast<double>(width));
    }
    pattern /= static_cast<double>(widths.size());
    const double type = (static_cast<double>(typed) + 1e-9) / static_cast<double>(cells);
    return pattern * type;
}

// Whether every cell of r that holds c is a value (in the convention given,
// where one is) or a date: c is then part of them (a decimal comma, a
// blank between thousands, a date's).
// line and cell: the first such, for the question that asks.
bool InsideValues(const Rows& r, char c, const std::optional<Mark>& mark, std::size_t& line, std::string& cell)
{
    bool any = false;
    for (const Record& row : r.rows) {
        for (const std::string_view f : row.fields) {
            if (Trim(f).find(c) == std::string_view::npos) {
                continue;
            }
            // A value in the convention given, where one is.
            const Number n = ReadNumber(f);
            const bool value = mark ? (*mark == Mark::point ? n.point : n.comma) : n.point || n.comma;
            if (!value && ReadDate(f).orders == 0) {
                return false;
            }
            if (!any) {
                line = row.line;
                cell = Trim(f);
            }
            any = true;
        }
    }
    return any;
}

// Whether a column of the rows holds dates in most of its cells.
bool HasDates(const Rows& r)
{
    std::size_t width = 0;
    for (const Record& row : r.rows) {
        width = std::max(width, row.fields.size());
    }
    for (std::size_t c = 0; c < width; ++c) {
        std::size_t dates = 0;
        for (const Record& row : r.rows) {
            dates += static_cast<std::size_t>(ReadDate(Field(row, c)).orders != 0);
        }
        if (dates * 2 > r.rows.size()) {
            return true;
        }
    }
    return false;
}

constexpr std::array<Delimiter, 6> candidates{'\t', ';', ',', '|', ' ', 0};

using Scores = std::array<double, candidates.size()>;

// Each candidate's score, one split at a time (a wide file's are large);
// -1 for one that splits no line. Blanks part fields only where no other
// delimiter does: dates and numbers hold blanks of their own.
bool ScoreCandidates(std::string_view sample, bool final, std::size_t firstLine, Scores& scores, Failure& failure)
{
    bool parted = false;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        scores.at(i) = -1;
        if (candidates.at(i) == ' ' && parted) {
            continue;
        }
        Rows split;
        Split(sample, final, candidates.at(i), firstLine, split);
        if (!split.failure.what.empty()) {
            failure = split.failure;
            return false;
        }
        const bool splits =
            std::any_of(split.rows.begin(), split.rows.end(), [](const Record& row) { return row.fields.size() > 1; });
        if (candidates.at(i) == 0 || splits) {
            scores.at(i) = Score(split);
        }
        parted = parted || (splits && candidates.at(i) != 0);
    }
    return true;
}

// A comma or blanks chosen, and the best reading without them, other,
// finds them only inside values: which of the two it is, or the question.
bool Settle(std::string_view sample, bool final, std::size_t firstLine, const Settings& settings, Delimiter other,
            Delimiter& chosen, Failure& failure)
{
    std::size_t line = 0;
    std::string cell;
    Rows split;
    Split(sample, final, other, firstLine, split);
    if (!InsideValues(split, chosen, settings.decimal, line, cell)) {
        return true;
    }
    const bool otherWhole = Consistent(split);
    split = Rows{};
    Split(sample, final, chosen, firstLine, split);
    // Where it parts dates from values, it is the delimiter: a date with a
    // value glued to it is no number anyone writes. So it is where the
    // column asked for is past the first.
    const auto asked = ReadCount(settings.column);
    if (HasDates(split) || (other == 0 && asked && *asked > 1)) {
        return true;
    }
    // Another delimiter that parts every row alike, with it only inside its
    // values, is the delimiter; so is nothing where it is the mark given,
    // or where it parts the rows unevenly and nothing does not.
    if ((other != 0 && otherWhole) || settings.decimal || (!Consistent(split) && otherWhole)) {
        chosen = other;
        return true;
    }
    failure = {line, Quoted(cell) + " reads as one value, or as fields parted by " + DelimiterName(chosen) +
                         ": give " + DelimiterOption(other) + " if it is one value, or " + DelimiterOption(chosen) +
                         " if they are fields"};
    return false;
}

bool ChooseDelimiter(std::string_view sample, bool final, std::size_t firstLine, const Settings& settings,
                     Delimiter& chosen, Failure& failure)
{
    Scores scores{};
    if (!ScoreCandidates(sample, final, firstLine, scores, failure)) {
        return false;
    }
    // The best, and the best of the rest; ties go to the earlier.
    const auto* best = std::max_element(scores.begin(), scores.end());
    chosen = candidates.at(static_cast<std::size_t>(best - scores.begin()));
    if (chosen != ',' && chosen != ' ') {
        return true;
    }
    Scores rest = scores;
    rest.at(static_cast<std::size_t>(best - scores.begin())) = -2;
    const auto* other = std::max_element(rest.begin(), rest.end());
    return Settle(sample, final, firstLine, settings, candidates.at(static_cast<std::size_t>(other - rest.begin())),
                  chosen, failure);
}

struct Tally {
    std::size_t missing = 0;
    std::size_t values = 0;
    std::size_t dates = 0;
    std::size_t compact = 0;  // dates of eight digits, which values may be too
    std::size_t shaped = 0;
};

// How a column's cells from row first on read, and the first of them
// that is none of its kinds and the first laid out as a date but none.
Tally TallyOf(const Rows& r, std::size_t first, std::size_t c, Column& column)
{
    Tally t;
    for (std::size_t i = first; i < r.rows.size(); ++i) {
        const std::string_view cell = Trim(Field(r.rows[i], c));
        if (IsMissing(cell)) {
            ++t.missing;
            continue;
        }
        const Date d = ReadDate(cell);
        const Number n = ReadNumber(cell);
        t.dates += static_cast<std::size_t>(d.orders != 0);
        t.compact += static_cast<std::size_t>(d.orders != 0 && d.compact);
        t.shaped += static_cast<std::size_t>(d.shaped);
        t.values += static_cast<std::size_t>(n.point || n.comma);
        if (d.orders == 0 && !(n.point || n.comma) && column.otherLine == 0) {
            column.otherLine = r.rows[i].line;
            column.other = cell;
        }
        if (d.shaped && d.orders == 0 && column.undatedLine == 0) {
            column.undatedLine = r.rows[i].line;
            column.undated = cell;
        }
    }
    return t;
}

// Each column's kind, from the rows from first on: most of its cells.
void Kinds(const Rows& r, std::size_t first, Shape& shape)
{
    shape.columns.resize(shape.width);
    for (std::size_t c = 0; c < shape.width; ++c) {
        Column& column = shape.columns.at(c);
        const Tally t = TallyOf(r, first, c, column);
        const std::size_t present = r.rows.size() - first - t.missing;
        // Eight digits are dates in the first column, or one named for them.
        const bool compactDates = c == 0 || (shape.header && NameSaysDates(column.name));
        const std::size_t dates = compactDates ? t.dates : t.dates - t.compact;
        if (present == 0) {
            column.kind = Kind::empty;
        } else if (dates * 2 >= present) {
            column.kind = Kind::dates;
        } else if (t.values * 2 >= present) {
            column.kind = Kind::values;
        } else {
            column.kind = Kind::text;
        }
        column.looksDated = (present > 0 && t.shaped * 2 >= present) || (shape.header && NameSaysDates(column.name));
    }
}

// Whether row k names the columns: a cell of it is text where the rows
// after it hold values or dates.
bool NamesColumns(const Rows& r, std::size_t k)
{
    if (k + 1 >= r.rows.size()) {
        return false;
    }
    Shape after;
    after.width = Width(r.rows[k]);
    Kinds(r, k + 1, after);
    for (std::size_t c = 0; c < after.width; ++c) {
        const Kind kind = after.columns.at(c).kind;
        if ((kind == Kind::values || kind == Kind::dates) && TypeOf(Field(r.rows[k], c)) == Cell::text) {
            return true;
        }
    }
    return false;
}

// Lines before the header, as a bank's preamble: narrower rows before one
// that names the columns, as wide as any after it.
bool CheckPreamble(const Rows& r, const Settings& settings, Failure& failure)
{
    std::vector<std::size_t> widest(r.rows.size() + 1, 0);
    for (std::size_t i = r.rows.size(); i > 0; --i) {
        widest.at(i - 1) = std::max(widest.at(i), Width(r.rows[i - 1]));
    }
    for (std::size_t k = 0; k < r.rows.size(); ++k) {
        const std::size_t w = Width(r.rows[k]);
        if (w >= 2 && w >= widest.at(k + 1)) {
            if (k == 0 || !NamesColumns(r, k)) {
                return true;
            }
            const std::size_t skip = r.rows[k].line - 1;
            failure = {r.rows[0].line, "this line has " + Count(Width(r.rows[0]), "field", "fields") +
                                           ", where the header on line " + std::to_string(r.rows[k].line) + " has " +
                                           std::to_string(w) + ": a preamble before it? give --skip=" +
                                           std::to_string(skip) + (settings.skip > 0 ? " (it counts from the top)" : "")};
            return false;
        }
    }
    return true;
}

// Whether the first row names the columns: as said, or as its cells differ
// from the rest; a row alone, where it holds no value or date.
bool NamesTheColumns(const Rows& r, Header said)
{
    if (said != Header::guessed) {
        return said == Header::yes;
    }
    if (r.rows.size() > 1) {
        return NamesColumns(r, 0);
    }
    return std::all_of(r.rows[0].fields.begin(), r.rows[0].fields.end(),
                       [](std::string_view f) { return TypeOf(f) == Cell::text || Trim(f).empty(); });
}

// The fields of a row: the header's, or the widest row's; and the first
// row wider than the header, which a later message names.
void Measure(const Rows& r, Shape& shape)
{
    if (!shape.header) {
        for (const Record& row : r.rows) {
            shape.width = std::max(shape.width, Width(row));
        }
        return;
    }
    shape.headerLine = r.rows[0].line;
    shape.width = Width(r.rows[0]);
    for (const Record& row : r.rows) {
        if (Width(row) > shape.width) {
            shape.widerLine = row.line;
            shape.widerWidth = Width(row);
            return;
        }
    }
}

}  // namespace

std::string DelimiterName(Delimiter d)
{
    switch (d) {
    case '\t':
        return "a tab";
    case ' ':
        return "blanks";
    case 0:
        return "nothing (one column)";
    default:
        return "'" + std::string(1, d) + "'";
    }
}

std::string DelimiterOption(Delimiter d)
{
    switch (d) {
    case '\t':
        return "--delimiter=tab";
    case ' ':
        return "--delimiter=space";
    case 0:
        return "--delimiter=none";
    default:
        return "--delimiter=" + std::string(1, d);
    }
}

bool SplitsCleanly(std::string_view sample, bool final, std::size_t firstLine, Delimiter d, Failure& failure)
{
    Splitter splitter(d, true);
    std::size_t pos = 0;
    std::size_t line = firstLine;
    Record r;
    for (;;) {
        const Splitter::Result result = splitter.Split(sample, pos, final, line, r, failure.what);
        if (result == Splitter::Result::failed) {
            failure.line = line;
            return false;
        }
        if (result != Splitter::Result::record) {
            return true;
        }
    }
}

bool FindShape(std::string_view sample, bool final, std::size_t firstLine, const Settings& settings, Shape& shape,
               Failure& failure)
{
    shape = Shape{};
    if (settings.delimiter) {
        shape.delimiter = *settings.delimiter;
    } else {
        if (!ChooseDelimiter(sample, final, firstLine, settings, shape.delimiter, failure)) {
            return false;
        }
    }
    Rows r;
    Split(sample, final, shape.delimiter, firstLine, r);
    if (!r.failure.what.empty()) {
        failure = r.failure;
        return false;
    }
    shape.rows = r.rows.size();
    if (r.rows.empty()) {
        return true;
    }
    if (!CheckPreamble(r, settings, failure)) {
        return false;
    }
    shape.header = NamesTheColumns(r, settings.header);
    Measure(r, shape);
    shape.columns.resize(shape.width);
    for (std::size_t c = 0; c < shape.width && shape.header; ++c) {
        shape.columns[c].name = Trim(Field(r.rows[0], c));
    }
    Kinds(r, shape.header ? 1 : 0, shape);
    return true;
}

}  // namespace csv
