// The header by each column's vote: for where the first row's cell differs
// from the column's kind below it (a name over values or dates, a number
// with a unit over plain values, a word of another length over words all of
// one length), against where it is of the same kind.

#include "Header.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "Shape.h"
#include "Words.h"

namespace csv {

namespace {

// Whether the text cells of column c from row first on are all of one
// length, which is then length.
bool OneLength(const Sample& r, std::size_t first, std::size_t c, std::size_t& length)
{
    bool any = false;
    for (std::size_t i = first; i < r.rows.size(); ++i) {
        const std::string_view cell = Trim(Field(r.rows[i], c));
        if (IsMissing(cell)) {
            continue;
        }
        if (any && cell.size() != length) {
            return false;
        }
        length = cell.size();
        any = true;
    }
    return any;
}

// The digits after a number's last mark: 2 in 8.44, 0 in 2023.
std::size_t Decimals(std::string_view digits)
{
    const std::size_t mark = digits.find_last_of(".,");
    return mark == std::string_view::npos ? 0 : digits.size() - mark - 1;
}

// A number's vote over a column of values: for where it has a unit and
// the values have none (100 JPY), or it is whole and they all have as many
// decimals (2023 over 8.44, as a year names a column); else against.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a row and a column, as Vote's
int ValueVote(const Sample& r, std::size_t k, std::size_t c, const Judgement& first)
{
    Tally t;
    std::optional<std::size_t> decimals;
    bool alike = true;
    for (std::size_t i = k + 1; i < r.rows.size(); ++i) {
        const Judgement j = Judge(Field(r.rows[i], c), TypedOf(r.rows[i], c), Dating::plain);
        Count(t, j);
        if (j.cell == Cell::value) {
            const std::size_t d = Decimals(j.number.digits);
            alike = alike && d > 0 && (!decimals || *decimals == d);
            decimals = d;
        }
    }
    const bool united = !first.number.unit.empty() && t.units * 2 < t.values;
    const bool whole = Decimals(first.number.digits) == 0 && first.number.unit.empty() && alike && decimals;
    return united || whole ? 1 : -1;
}

// The column's vote: 1 for a header, -1 against, 0 for none.
int Vote(const Sample& r, std::size_t k, std::size_t c, const Column& below)
{
    const std::string_view cell = Trim(Field(r.rows[k], c));
    const Judgement j = Judge(cell, TypedOf(r.rows[k], c), below.dating);
    if (j.cell == Cell::missing || below.kind == Kind::empty) {
        return 0;
    }
    if (below.kind == Kind::text) {
        std::size_t length = 0;
        if (j.cell != Cell::text || !OneLength(r, k + 1, c, length)) {
            return 0;
        }
        return cell.size() != length ? 1 : -1;
    }
    if (j.cell == Cell::text) {
        return 1;
    }
    if (below.kind == Kind::values && j.cell == Cell::value) {
        return ValueVote(r, k, c, j);
    }
    return below.kind == Kind::dates && j.cell == Cell::date ? -1 : 1;
}

}  // namespace

bool NamesColumns(const Sample& r, std::size_t k)
{
    if (k + 1 >= r.rows.size()) {
        return false;
    }
    Shape after;
    after.header = true;
    after.width = Width(r.rows[k]);
    after.columns.resize(after.width);
    for (std::size_t c = 0; c < after.width; ++c) {
        after.columns[c].name = Trim(Field(r.rows[k], c));
    }
    Kinds(r, k + 1, after);
    int votes = 0;
    int dates = 0;
    for (std::size_t c = 0; c < after.width; ++c) {
        const int vote = Vote(r, k, c, after.columns[c]);
        votes += vote;
        dates += after.columns[c].kind == Kind::dates ? vote : 0;
    }
    // The columns of dates decide where there are any: a row whose date is
    // none is no day, whatever its values, and one whose date is a date is
    // one, whatever its text.
    return dates != 0 ? dates > 0 : votes > 0;
}

bool NamesTheColumns(const Sample& r, Header said)
{
    if (said != Header::guessed) {
        return said == Header::yes;
    }
    if (r.rows.size() > 1) {
        return NamesColumns(r, 0);
    }
    // A row alone names columns where it holds no value or date.
    const Record& row = r.rows[0];
    for (std::size_t c = 0; c < row.fields.size(); ++c) {
        const Judgement j = Judge(row.fields[c], TypedOf(row, c), c == 0 ? Dating::compact : Dating::plain);
        if (j.cell != Cell::text && j.cell != Cell::missing) {
            return false;
        }
    }
    return true;
}

bool CheckPreamble(const Sample& r, const Settings& settings, Failure& failure)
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
            const std::string counted = settings.skip > 0 ? " (it counts from the top)" : "";
            failure = {r.rows[0].line,
                       r.sheet ? "this row has " + Count(Width(r.rows[0]), "cell", "cells") + ", where the header in row " +
                                     std::to_string(r.rows[k].line) + " has " + std::to_string(w) +
                                     ": a title before it? give --skip=" + std::to_string(skip) + counted
                               : "this line has " + Count(Width(r.rows[0]), "field", "fields") +
                                     ", where the header on line " + std::to_string(r.rows[k].line) + " has " +
                                     std::to_string(w) + ": a preamble before it? give --skip=" + std::to_string(skip) +
                                     counted};
            return false;
        }
    }
    return true;
}

}  // namespace csv
