// Values in either decimal convention. A cell is read twice, once in each,
// and what it reads as in each decides which convention it settles.

#include "Values.h"

#include <algorithm>
#include <array>

#include "Cursor.h"

namespace csv {

namespace {

constexpr std::array<std::string_view, 4> blanks{" ", "\t", "\xC2\xA0", "\xE2\x80\xAF"};
// A minus sign as typesetting writes it, beside the hyphen.
constexpr std::string_view minus = "\xE2\x88\x92";

// The integer part: digits, or one to three then groups of three after one
// and the same separator. ok turns false where the groups are wrong.
void IntegerPart(Cursor& c, Mark mark, std::string& digits, bool& ok)
{
    digits = c.Digits();
    // Beside the other mark and the blanks, the apostrophes Swiss prices
    // write: 1'234.50, 1\u2019234.50.
    const std::array<std::string_view, 6> separators{
        mark == Mark::point ? "," : ".", " ", "\xC2\xA0", "\xE2\x80\xAF", "'", "\xE2\x80\x99"};
    for (const std::string_view sep : separators) {
        if (!c.Group(sep, digits)) {
            continue;
        }
        const std::size_t lead = digits.size() - 3;
        ok = lead >= 1 && lead <= 3 && digits[0] != '0';
        while (c.Group(sep, digits)) {
        }
        break;
    }
}

// A currency or a unit, as price files write one beside their values.
bool IsUnit(std::string_view u)
{
    if (u == "%" || u == "$" || u == "\xC2\xA2" || u == "\xC2\xA3" || u == "\xC2\xA4" || u == "\xC2\xA5" ||
        u == "\xE0\xB8\xBF") {
        return true;
    }
    // The currency signs' block, U+20A0 to U+20CF: the euro, the forint's
    // neighbours, the rouble and the rest.
    if (u.size() == 3 && u[0] == '\xE2' && (u[1] == '\x82' || (u[1] == '\x83' && static_cast<unsigned char>(u[2]) < 0x90))) {
        return static_cast<unsigned char>(u[1]) == 0x83 || static_cast<unsigned char>(u[2]) >= 0xA0;
    }
    // An ISO 4217 code: EUR, HUF, USD.
    if (u.size() == 3 && std::all_of(u.begin(), u.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) {
        return true;
    }
    // The local signs, as written in either case and with a full stop.
    static constexpr std::array<std::string_view, 24> local{
        "Ft", "ft", "FT", "Ft.", "ft.", "K\xC4\x8D", "k\xC4\x8D", "K\xC4\x8C", "z\xC5\x82", "Z\xC5\x82", "Z\xC5\x81",
        "kr", "Kr", "kr.", "Kr.", "KR", "lei", "Lei", "LEI", "Fr.", "Fr", "fr.", "\xD0\xBB\xD0\xB2", "\xD0\xBB\xD0\xB2."};
    return std::find(local.begin(), local.end(), u) != local.end();
}

// A number written plainly: a minus perhaps, digits and at most one mark,
// which is at mark (npos for none). Most cells are.
bool Plain(std::string_view s, std::size_t& mark)
{
    mark = std::string_view::npos;
    const std::size_t first = !s.empty() && s[0] == '-' ? 1 : 0;
    for (std::size_t i = first; i < s.size(); ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            continue;
        }
        if ((c != '.' && c != ',') || mark != std::string_view::npos) {
            return false;
        }
        mark = i;
    }
    return s.size() > first + (mark == std::string_view::npos ? 0 : 1);
}

// A plain number (a minus, digits, at most one mark, which is mark)
// appended with a full stop for its mark; false, with nothing appended,
// where digits is no such number. Copied first and checked in place, as
// nearly every value is one.
bool NormalizePlain(std::string_view digits, char mark, std::string& out)
{
    const std::size_t start = out.size();
    out.append(digits);
    char* const first = out.data() + start;
    char* const end = out.data() + out.size();
    char* const from = first < end && *first == '-' ? first + 1 : first;
    char* at = nullptr;
    for (char* c = from; c < end; ++c) {
        if (*c >= '0' && *c <= '9') {
            continue;
        }
        if (*c != mark || at != nullptr) {
            out.resize(start);
            return false;
        }
        at = c;
    }
    if (at == nullptr) {
        if (from == end) {
            out.resize(start);
            return false;
        }
        return true;
    }
    // 12. is 12; .5 is 0.5; the mark alone is no number.
    if (at + 1 == end) {
        if (at == from) {
            out.resize(start);
            return false;
        }
        out.pop_back();
        return true;
    }
    *at = '.';
    if (at == from) {
        out.insert(static_cast<std::size_t>(at - out.data()), 1, '0');
    }
    return true;
}

bool StartsNumber(char c)
{
    return IsDigit(c) || c == '-' || c == '+' || c == '.' || c == ',';
}

// The length of the blank s starts with, or 0.
std::size_t BlankAtFront(std::string_view s)
{
    for (const std::string_view blank : blanks) {
        if (s.substr(0, blank.size()) == blank) {
            return blank.size();
        }
    }
    return 0;
}

// The length of the blank s ends with, or 0.
std::size_t BlankAtBack(std::string_view s)
{
    for (const std::string_view blank : blanks) {
        if (s.size() >= blank.size() && s.substr(s.size() - blank.size()) == blank) {
            return blank.size();
        }
    }
    return 0;
}

}  // namespace

std::string_view TrimBlanks(std::string_view cell)
{
    for (std::size_t n = BlankAtFront(cell); n > 0; n = BlankAtFront(cell)) {
        cell.remove_prefix(n);
    }
    for (std::size_t n = BlankAtBack(cell); n > 0; n = BlankAtBack(cell)) {
        cell.remove_suffix(n);
    }
    return cell;
}

bool Normalize(std::string_view digits, Mark mark, std::string& out)
{
    if (NormalizePlain(digits, mark == Mark::point ? '.' : ',', out)) {
        return true;
    }
    const std::size_t start = out.size();
    Cursor c(digits);
    if (c.Take("-") || c.Take(minus)) {
        out += '-';
    } else {
        c.Take("+");
    }
    bool ok = true;
    std::string whole;
    IntegerPart(c, mark, whole, ok);
    std::string_view fraction;
    const bool marked = c.Take(mark == Mark::point ? "." : ",");
    if (marked) {
        fraction = c.Digits();
    }
    if (!ok || (whole.empty() && fraction.empty())) {
        out.resize(start);
        return false;
    }
    out += whole.empty() ? "0" : whole;
    if (!fraction.empty()) {
        out += '.';
        out += fraction;
    }
    if (c.Take("e") || c.Take("E")) {
        out += 'e';
        if (c.Take("-")) {
            out += '-';
        } else {
            c.Take("+");
        }
        const std::string_view exponent = c.Digits();
        if (exponent.empty()) {
            out.resize(start);
            return false;
        }
        out += exponent;
    }
    if (!c.AtEnd()) {
        out.resize(start);
        return false;
    }
    return true;
}

Number Digits(std::string_view s, std::string_view unit);

// A minus before a unit, -$3.25 or -€ 3,25: taken off s if so.
bool MinusBeforeUnit(std::string_view& s)
{
    for (const std::string_view sign : {std::string_view("-"), minus}) {
        if (s.size() > sign.size() && s.substr(0, sign.size()) == sign && !StartsNumber(s[sign.size()]) &&
            s.substr(sign.size(), minus.size()) != minus) {
            s = Trim(s.substr(sign.size()));
            return true;
        }
    }
    return false;
}

// A word laid out as a unit, though none this program knows: letters,
// perhaps with / or a full stop, a few of them.
bool LikeAUnit(std::string_view u)
{
    constexpr std::size_t longest = 8;
    bool letter = false;
    for (const char c : u) {
        const auto b = static_cast<unsigned char>(c);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || b >= 0x80) {
            letter = true;
        } else if (c != '/' && c != '.') {
            return false;
        }
    }
    return letter && u.size() <= longest;
}

Number ReadNumber(std::string_view cell, bool unknown)
{
    Number n;
    std::string_view s = Trim(cell);
    // A unit after the number: what follows its last digit or mark.
    std::size_t end = s.size();
    // A full stop that ends an abbreviation is the unit's: 401,25 Ft.
    if (end >= 2 && s[end - 1] == '.' && !IsDigit(s[end - 2]) && s[end - 2] != '.' && s[end - 2] != ',') {
        --end;
    }
    while (end > 0 && !IsDigit(s[end - 1]) && s[end - 1] != '.' && s[end - 1] != ',') {
        --end;
    }
    std::string_view unit;
    bool apart = false;
    bool before = false;
    if (end < s.size()) {
        unit = Trim(s.substr(end));
        apart = unit.size() < s.size() - end;
        s = Trim(s.substr(0, end));
    }
    const bool negated = MinusBeforeUnit(s);
    // Or before it: $401.25, EUR 401.25.
    std::size_t begin = 0;
    while (begin < s.size() && !StartsNumber(s[begin]) && s.substr(begin, minus.size()) != minus) {
        ++begin;
    }
    if (begin > 0) {
        if (!unit.empty()) {
            return n;
        }
        unit = Trim(s.substr(0, begin));
        s = Trim(s.substr(begin));
        before = true;
    }
    if (s.empty() || (negated && (!before || !IsUnit(unit)))) {
        return n;
    }
    // A code such as SP00 or Q1 is no number: only a known unit may stand
    // before one, and an unknown one only after it, apart.
    const bool strange = !unit.empty() && !IsUnit(unit);
    if (strange && (before || !apart || !LikeAUnit(unit))) {
        return n;
    }
    n = Digits(s, unit);
    n.negated = negated;
    // A number beside a unit this program does not know is a value to the
    // eye, read only where asked for.
    n.unknownUnit = strange && (n.point || n.comma);
    if (n.unknownUnit && !unknown) {
        n = Number{};
        n.unknownUnit = true;
    }
    return n;
}

// The number s, its unit apart already, in each convention it reads in.
Number Digits(std::string_view s, std::string_view unit)
{
    Number n;
    std::size_t at = 0;
    if (Plain(s, at)) {
        // Either mark reads it, unless the mark's digits could be a group of
        // thousands in the other convention: 1.085, 1,085.
        const std::size_t whole = at == std::string_view::npos ? 0 : at - (s[0] == '-' ? 1 : 0);
        const bool group = at != std::string_view::npos && s.size() - at - 1 == 3 && whole >= 1 && whole <= 3 &&
                           s[s[0] == '-' ? 1 : 0] != '0';
        n.point = at == std::string_view::npos || s[at] == '.' || group;
        n.comma = at == std::string_view::npos || s[at] == ',' || group;
        n.same = at == std::string_view::npos;
        n.unit = unit;
        n.digits = s;
        return n;
    }
    std::string point;
    std::string comma;
    n.point = Normalize(s, Mark::point, point);
    n.comma = Normalize(s, Mark::comma, comma);
    n.same = n.point && n.comma && point == comma;
    if (n.point || n.comma) {
        n.unit = unit;
        n.digits = s;
    }
    return n;
}

bool IsMissing(std::string_view cell)
{
    // Longer than any marker with a few blanks about it.
    constexpr std::size_t longest = 12;
    if (cell.size() > longest || (!cell.empty() && cell[0] >= '0' && cell[0] <= '9')) {
        return false;
    }
    const std::string_view s = Trim(cell);
    if (s.size() > 4) {
        return false;
    }
    std::string lower(s);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    static constexpr std::array<std::string_view, 10> markers{"",     ".",   "-",    "n/a", "n.a.",
                                                              "na",   "null", "nan", "#n/a", "--"};
    return std::find(markers.begin(), markers.end(), lower) != markers.end();
}

bool IsTotal(std::string_view cell)
{
    constexpr std::size_t longest = 24;
    std::string_view s = Trim(cell);
    if (s.size() < 3 || s.size() > longest || IsDigit(s[0])) {
        return false;
    }
    if (s.back() == ':') {
        s.remove_suffix(1);
    }
    std::string lower(s);
    for (char& c : lower) {
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    // English, German, Hungarian, Dutch, Italian, French, Polish, Czech,
    // Slovak and Russian, the words past ASCII in their usual cases.
    static constexpr std::array<std::string_view, 29> totals{
        "total", "totals", "grand total", "sum", "sum total", "summe", "gesamt", "insgesamt", "gesamtsumme",
        "\xC3\xB6sszesen", "\xC3\x96sszesen", "mind\xC3\xB6sszesen", "Mind\xC3\xB6sszesen",
        "totaal", "totale", "total g\xC3\xA9n\xC3\xA9ral", "somme", "suma", "razem", "celkem", "celkom", "spolu",
        "\xD0\x98\xD1\x82\xD0\xBE\xD0\xB3\xD0\xBE", "\xD0\xB8\xD1\x82\xD0\xBE\xD0\xB3\xD0\xBE",
        "\xD0\x92\xD1\x81\xD0\xB5\xD0\xB3\xD0\xBE", "\xD0\xB2\xD1\x81\xD0\xB5\xD0\xB3\xD0\xBE",
        "\xD0\x98\xD0\xA2\xD0\x9E\xD0\x93\xD0\x9E", "subtotal", "zwischensumme"};
    return std::find(totals.begin(), totals.end(), lower) != totals.end();
}

std::optional<std::size_t> ReadCount(std::string_view digits)
{
    if (digits.empty() || digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), IsDigit)) {
        return std::nullopt;
    }
    std::size_t n = 0;
    for (const char d : digits) {
        n = n * 10 + static_cast<std::size_t>(d - '0');
    }
    return n;
}

}  // namespace csv
