// Each candidate delimiter splits the sample; its score is the pattern
// score of the data consistency measure (rows of one width score most,
// one field a row next to nothing) times the share of its cells that are
// values, dates or empty. A comma or a blank that the best reading without
// it finds only inside values is a decimal mark or a thousands separator,
// not a delimiter; where both readings are whole, the user is asked.

#include "Delimiter.h"

#include <algorithm>
#include <array>
#include <map>

#include "Sample.h"
#include "Types.h"
#include "Words.h"

namespace csv {

namespace {

// Whether every row has as many fields as the first, those left empty
// at their ends among them.
bool Consistent(const Sample& r)
{
    return std::all_of(r.rows.begin(), r.rows.end(),
                       [&](const Record& row) { return row.fields.size() == r.rows.front().fields.size(); });
}

// The data consistency measure: the pattern score of the rows' numbers of
// fields times the share of typed cells.
double Score(const Sample& r)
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
            typed += static_cast<std::size_t>(Judge(Field(row, i), TypedOf(row, i), Dating::compact).cell != Cell::text);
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
bool InsideValues(const Sample& r, char c, const std::optional<Mark>& mark, std::size_t& line, std::string& cell)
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
bool HasDates(const Sample& r)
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
// delimiter does, but a comma, which may be a decimal mark: dates and
// numbers hold blanks of their own.
bool ScoreCandidates(std::string_view sample, bool final, std::size_t firstLine, Scores& scores, Failure& failure)
{
    bool parted = false;
    bool comma = false;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        scores.at(i) = -1;
        if (candidates.at(i) == ' ' && parted) {
            continue;
        }
        Sample split;
        Split(sample, final, candidates.at(i), firstLine, split);
        if (!split.failure.what.empty()) {
            failure = split.failure;
            return false;
        }
        // Beside a comma, blanks only where they part dates from values:
        // 2024-01-02 1,5.
        if (candidates.at(i) == ' ' && comma && !HasDates(split)) {
            continue;
        }
        // Blanks that part the first line alone are a name's: Kurs EUR.
        const auto from = split.rows.begin() + (candidates.at(i) == ' ' && split.rows.size() > 1 ? 1 : 0);
        const bool splits =
            std::any_of(from, split.rows.end(), [](const Record& row) { return row.fields.size() > 1; });
        if (candidates.at(i) == 0 || splits) {
            scores.at(i) = Score(split);
        }
        parted = parted || (splits && candidates.at(i) != 0 && candidates.at(i) != ',');
        comma = comma || (splits && candidates.at(i) == ',');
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
    Sample split;
    Split(sample, final, other, firstLine, split);
    if (!InsideValues(split, chosen, settings.decimal, line, cell)) {
        return true;
    }
    const bool otherWhole = Consistent(split);
    split = Sample{};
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

}  // namespace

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

}  // namespace csv
