// Dates as a cell's tokens: numbers and words, with what separates them.
// The date is the tokens before a time of day (a number and a colon); its
// layout is told by the kinds and lengths of its three tokens.

#include "Dates.h"

#include <algorithm>
#include <optional>
#include <string>

#include "Cursor.h"
#include "Text.h"
#include "Values.h"

namespace csv {

namespace {

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || static_cast<unsigned char>(c) >= 0x80;
}

int Integer(std::string_view digits)
{
    int n = 0;
    for (const char d : digits.substr(0, 9)) {
        n = n * 10 + (d - '0');
    }
    return n;
}

struct Token {
    bool number = false;
    std::string_view text;
    std::string_view before;  // what separates it from the token before
};

// A date's tokens: three, or a few more in what is no date.
class Tokens4 {
public:
    [[nodiscard]] std::size_t size() const { return count; }
    [[nodiscard]] bool empty() const { return count == 0; }
    const Token& operator[](std::size_t i) const { return tokens.at(i); }
    [[nodiscard]] const Token& front() const { return tokens.front(); }
    void push_back(const Token& t) { tokens.at(count++) = t; }

private:
    std::array<Token, 4> tokens{};
    std::size_t count = 0;
};

// The tokens of a date, and what follows the last of them.
bool Tokens(std::string_view s, Tokens4& tokens, std::string_view& after)
{
    std::size_t i = 0;
    std::size_t separatorFrom = 0;
    while (i < s.size()) {
        const bool digit = IsDigit(s[i]);
        if (!digit && !IsLetter(s[i])) {
            ++i;
            continue;
        }
        const std::size_t from = i;
        while (i < s.size() && (digit ? IsDigit(s[i]) : IsLetter(s[i]))) {
            ++i;
        }
        if (tokens.size() == 4) {
            return false;
        }
        tokens.push_back({digit, s.substr(from, i - from), s.substr(separatorFrom, from - separatorFrom)});
        separatorFrom = i;
    }
    after = s.substr(separatorFrom);
    return !tokens.empty() && tokens.front().before.empty();
}

// A separator of numbers: one of - / . and, after a full stop, blanks.
char NumberSeparator(std::string_view run)
{
    if (run.empty() || (run[0] != '-' && run[0] != '/' && run[0] != '.')) {
        return 0;
    }
    const std::string_view rest = run.substr(1);
    if (!rest.empty() && (run[0] != '.' || !std::all_of(rest.begin(), rest.end(), [](char c) { return c == ' '; }))) {
        return 0;
    }
    return run[0];
}

// What may part a month's name from the numbers: blanks, - / , and . only.
bool NameSeparator(std::string_view run, bool between)
{
    return (!between || !run.empty()) &&
           std::all_of(run.begin(), run.end(), [](char c) { return c == ' ' || c == '-' || c == '/' || c == ',' || c == '.'; });
}

struct MonthName {
    std::string_view name;
    int month;
};

constexpr MonthName monthNames[] = {
    {"january", 1},   {"february", 2},  {"march", 3},       {"april", 4},     {"may", 5},
    {"june", 6},      {"july", 7},      {"august", 8},      {"september", 9}, {"october", 10},
    {"november", 11}, {"december", 12}, {"jan", 1},         {"feb", 2},       {"mar", 3},
    {"apr", 4},       {"jun", 6},       {"jul", 7},         {"aug", 8},       {"sep", 9},
    {"sept", 9},      {"oct", 10},      {"nov", 11},        {"dec", 12},
    // Hungarian, with the abbreviations its dates use.
    {"janu\xC3\xA1r", 1}, {"febru\xC3\xA1r", 2}, {"m\xC3\xA1rcius", 3}, {"\xC3\xA1prilis", 4}, {"m\xC3\xA1jus", 5},
    {"j\xC3\xBAnius", 6}, {"j\xC3\xBAlius", 7}, {"augusztus", 8}, {"szeptember", 9}, {"okt\xC3\xB3" "ber", 10},
    {"febr", 2}, {"m\xC3\xA1rc", 3}, {"\xC3\xA1pr", 4}, {"m\xC3\xA1j", 5}, {"j\xC3\xBAn", 6},
    {"j\xC3\xBAl", 7}, {"szept", 9}, {"okt", 10}, {"szep", 9}, {"m\xC3\xA1r", 3},
    // German, Austria's J\xC3\xA4nner among them.
    {"januar", 1}, {"j\xC3\xA4nner", 1}, {"j\xC3\xA4n", 1}, {"februar", 2}, {"m\xC3\xA4rz", 3}, {"m\xC3\xA4r", 3},
    {"mrz", 3}, {"mai", 5}, {"juni", 6}, {"juli", 7}, {"oktober", 10}, {"dezember", 12}, {"dez", 12},
    // French, with the abbreviations of its dates.
    {"janvier", 1}, {"janv", 1}, {"f\xC3\xA9vrier", 2}, {"f\xC3\xA9vr", 2}, {"f\xC3\xA9v", 2}, {"mars", 3},
    {"avril", 4}, {"avr", 4}, {"juin", 6}, {"juillet", 7}, {"juil", 7}, {"ao\xC3\xBBt", 8}, {"septembre", 9},
    {"octobre", 10}, {"novembre", 11}, {"d\xC3\xA9" "cembre", 12}, {"d\xC3\xA9" "c", 12},
};

int Month(std::string_view word)
{
    const std::string folded = Folded(word);
    for (const MonthName& m : monthNames) {
        if (m.name == folded) {
            return m.month;
        }
    }
    return 0;
}

bool IsLeap(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysIn(int month, int year)
{
    static constexpr std::array<int, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : days.at(static_cast<std::size_t>(month - 1));
}

// The year of a date's year token: four digits, or two from 1969 to 2068.
int Year(std::string_view digits)
{
    if (digits.size() == 2) {
        const int yy = Integer(digits);
        return yy < 69 ? 2000 + yy : 1900 + yy;
    }
    return digits.size() == 4 ? Integer(digits) : -1;
}

// Days from 1970-01-01 (the civil calendar's arithmetic, valid for any year).
std::int64_t Days(int year, int month, int day)
{
    const int y = year - (month <= 2 ? 1 : 0);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return static_cast<std::int64_t>(era) * 146097 + doe - 719468;
}

struct Day {
    int year;
    int month;
    int day;
};

bool Valid(const Day& d)
{
    return d.year >= 0 && d.month >= 1 && d.month <= 12 && d.day >= 1 && d.day <= DaysIn(d.month, d.year);
}

// The hour after AM or PM: 12 AM is midnight; -1 for an hour no clock
// shows. Without either, the hour as it is.
int Meridiem(Cursor& c, int hour)
{
    c.Blanks();
    const bool am = c.Take("am", true) || c.Take("a.m.", true);
    const bool pm = !am && (c.Take("pm", true) || c.Take("p.m.", true));
    if (!am && !pm) {
        return hour;
    }
    return hour < 1 || hour > 12 ? -1 : hour % 12 + (pm ? 12 : 0);
}

// The zone after a time: Z, UTC, GMT or an offset (+01:00, -0500, +1), in
// seconds east of UTC; nothing where what follows is none.
std::optional<int> Zone(Cursor& c)
{
    c.Blanks();
    if (c.Take("Z") || c.Take("UTC") || c.Take("GMT") || c.AtEnd()) {
        return 0;
    }
    // The abbreviations of the zones price files are written in, in hours
    // east of UTC; IST and the like, which name more than one, are none.
    struct Abbreviation {
        std::string_view name;
        int hours;
    };
    static constexpr std::array<Abbreviation, 22> zones{{
        {"CEST", 2}, {"CET", 1}, {"EEST", 3}, {"EET", 2}, {"WEST", 1}, {"WET", 0}, {"BST", 1}, {"MSK", 3},
        {"EDT", -4}, {"EST", -5}, {"CDT", -5}, {"CST", -6}, {"MDT", -6}, {"MST", -7}, {"PDT", -7}, {"PST", -8},
        {"JST", 9}, {"KST", 9}, {"HKT", 8}, {"SGT", 8}, {"AEDT", 11}, {"AEST", 10},
    }};
    for (const Abbreviation& z : zones) {
        if (c.Take(z.name)) {
            return z.hours * 3600;
        }
    }
    const bool plus = c.Take("+");
    if (!plus && !c.Take("-") && !c.Take("\xE2\x88\x92")) {
        return std::nullopt;
    }
    std::string_view hours = c.Digits();
    std::string_view minutes = "0";
    if (hours.size() == 4) {
        minutes = hours.substr(2);
        hours = hours.substr(0, 2);
    } else if (c.Take(":")) {
        minutes = c.Digits();
    }
    if (hours.empty() || hours.size() > 2 || minutes.empty() || minutes.size() > 2 || Integer(hours) > 14 ||
        Integer(minutes) > 59) {
        return std::nullopt;
    }
    return (Integer(hours) * 60 + Integer(minutes)) * 60 * (plus ? 1 : -1);
}

// A time of day and its zone, in seconds from midnight UTC where a zone is
// given; nothing where it is no time.
std::optional<std::int64_t> TimeOfDay(std::string_view s)
{
    Cursor c(s);
    const std::string_view h = c.Digits();
    if (h.empty() || h.size() > 2 || !c.Take(":")) {
        return std::nullopt;
    }
    const std::string_view m = c.Digits();
    std::string_view sec = "0";
    if (m.size() != 2) {
        return std::nullopt;
    }
    if (c.Take(":")) {
        sec = c.Digits();
        if (sec.size() != 2 || (c.Take(".") && c.Digits().empty())) {
            return std::nullopt;
        }
    }
    const int hour = Meridiem(c, Integer(h));
    const auto offset = Zone(c);
    if (!offset || !c.AtEnd() || hour < 0 || hour > 23 || Integer(m) > 59 || Integer(sec) > 60) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>((hour * 60 + Integer(m)) * 60 + Integer(sec) - *offset);
}

// Where a time of day starts in the cell: at a number and a colon.
std::size_t TimeStart(std::string_view s)
{
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (IsDigit(s[i]) && (i == 0 || !IsDigit(s[i - 1]))) {
            std::size_t j = i;
            while (j < s.size() && IsDigit(s[j])) {
                ++j;
            }
            if (j < s.size() && s[j] == ':') {
                return i;
            }
        }
    }
    return s.size();
}

void Add(Date& date, DayOrder order, const Day& day, std::int64_t seconds)
{
    if (Valid(day)) {
        date.orders |= Bit(order);
        date.moments.at(static_cast<unsigned>(order)) = Days(day.year, day.month, day.day) * 86400 + seconds;
    }
}

// The three numbers of a date written in numbers alone.
void Numeric(const Tokens4& t, std::string_view after, std::int64_t seconds, Date& date)
{
    const char separator = NumberSeparator(t[1].before);
    if (separator == 0 || NumberSeparator(t[2].before) != separator ||
        !(after.empty() || (separator == '.' && NumberSeparator(after) == '.'))) {
        return;
    }
    const std::size_t a = t[0].text.size();
    const std::size_t b = t[1].text.size();
    const std::size_t c = t[2].text.size();
    const int first = Integer(t[0].text);
    const int second = Integer(t[1].text);
    if (a == 4 && b <= 2 && c <= 2) {
        date.shaped = true;
        Add(date, DayOrder::yearFirst, {first, second, Integer(t[2].text)}, seconds);
    } else if (a <= 2 && b <= 2 && (c == 4 || (c == 2 && separator != '-'))) {
        // 24-01-08 could be year first as well: two digits of a year only
        // after / or a full stop.
        date.shaped = true;
        const int year = Year(t[2].text);
        Add(date, DayOrder::dayFirst, {year, second, first}, seconds);
        Add(date, DayOrder::monthFirst, {year, first, second}, seconds);
    }
}

// A date with its month by name: the same in every order.
void Named(const Tokens4& t, std::string_view after, std::int64_t seconds, Date& date)
{
    if (!NameSeparator(t[1].before, true) || !NameSeparator(t[2].before, true) || !NameSeparator(after, false)) {
        return;
    }
    Day day{};
    std::string_view word;
    std::string_view year;
    if (!t[0].number && t[1].number && t[2].number) {
        word = t[0].text;
        year = t[2].text;
        day = {Year(year), Month(word), t[1].text.size() <= 2 ? Integer(t[1].text) : 0};
    } else if (t[0].number && !t[1].number && t[2].number && t[0].text.size() == 4) {
        word = t[1].text;
        year = t[0].text;
        day = {Year(year), Month(word), t[2].text.size() <= 2 ? Integer(t[2].text) : 0};
    } else if (t[0].number && !t[1].number && t[2].number && t[0].text.size() <= 2) {
        word = t[1].text;
        year = t[2].text;
        day = {Year(year), Month(word), Integer(t[0].text)};
    } else {
        return;
    }
    // A word of letters where a month's name stands, a day and a year of
    // four digits: laid out as a date, in a language or bytes not read.
    const bool letters = word.size() >= 3 && std::any_of(word.begin(), word.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
    date.shaped = day.month != 0 || (letters && year.size() == 4 && day.day >= 1 && day.day <= 31);
    if (day.month == 0) {
        return;
    }
    for (const DayOrder o : dayOrders) {
        Add(date, o, day, seconds);
    }
}

// A month alone, the first of it in every order: 2024-03, 2024/03, 03/2024,
// Mar 2024, 2024 March. Not with full stops, which 2024.03 as a value has.
void MonthOnly(const Tokens4& t, std::string_view after, Date& date)
{
    if (!after.empty()) {
        return;
    }
    Day day{};
    const std::string_view between = t[1].before;
    if (t[0].number && t[1].number) {
        const bool yearFirst = t[0].text.size() == 4 && t[1].text.size() <= 2 && (between == "-" || between == "/");
        const bool monthFirst = t[0].text.size() <= 2 && t[1].text.size() == 4 && between == "/";
        if (!yearFirst && !monthFirst) {
            return;
        }
        day = yearFirst ? Day{Integer(t[0].text), Integer(t[1].text), 1} : Day{Integer(t[1].text), Integer(t[0].text), 1};
    } else if (!t[0].number && t[1].number && t[1].text.size() == 4 && NameSeparator(between, true)) {
        day = {Integer(t[1].text), Month(t[0].text), 1};
    } else if (t[0].number && !t[1].number && t[0].text.size() == 4 && NameSeparator(between, true)) {
        day = {Integer(t[0].text), Month(t[1].text), 1};
    } else {
        return;
    }
    date.shaped = day.month != 0;
    for (const DayOrder o : dayOrders) {
        Add(date, o, day, 0);
    }
}

// ISO's 2024-01-08, which most files write, and with a time of a row an
// hour or a minute, 2024-01-08 09:30 or 2024-01-08T09:30:00: read without
// tokens.
bool Iso(std::string_view s, Date& date)
{
    constexpr std::size_t length = 10;
    if (s.size() < length || s[4] != '-' || s[7] != '-') {
        return false;
    }
    std::int64_t seconds = 0;
    if (s.size() > length) {
        const std::string_view t = s.substr(length + 1);
        const auto two = [&](std::size_t i) {
            const unsigned tens = static_cast<unsigned>(static_cast<unsigned char>(t[i])) - '0';
            const unsigned ones = static_cast<unsigned>(static_cast<unsigned char>(t[i + 1])) - '0';
            return tens > 9 || ones > 9 ? 100U : tens * 10 + ones;
        };
        const bool minutes = t.size() == 5 && t[2] == ':';
        const bool full = t.size() == 8 && t[2] == ':' && t[5] == ':';
        if ((s[length] != ' ' && s[length] != 'T') || !(minutes || full) || two(0) > 23 || two(3) > 59 ||
            (full && two(6) > 60)) {
            return false;
        }
        seconds = (static_cast<std::int64_t>(two(0)) * 60 + two(3)) * 60 + (full ? two(6) : 0);
    }
    // Each digit; a byte below '0' wraps round past 9.
    const auto digit = [&](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(s[i])) - '0'; };
    const unsigned y = ((digit(0) * 10 + digit(1)) * 10 + digit(2)) * 10 + digit(3);
    const unsigned m = digit(5) * 10 + digit(6);
    const unsigned d = digit(8) * 10 + digit(9);
    if ((digit(0) | digit(1) | digit(2) | digit(3) | digit(5) | digit(6) | digit(8) | digit(9)) > 15 || digit(0) > 9 ||
        digit(1) > 9 || digit(2) > 9 || digit(3) > 9 || digit(5) > 9 || digit(6) > 9 || digit(8) > 9 || digit(9) > 9) {
        return false;
    }
    const Day day{static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)};
    date.shaped = true;
    if (Valid(day)) {
        date.orders = Bit(DayOrder::yearFirst);
        date.moments[0] = Days(day.year, day.month, day.day) * 86400 + seconds;
    }
    return true;
}

}  // namespace

Date ReadDate(std::string_view cell)
{
    Date date;
    const std::string_view s = Trim(cell);
    if (Iso(s, date)) {
        return date;
    }
    std::size_t split = TimeStart(s);
    std::int64_t seconds = 0;
    std::string_view text = s;
    if (split < s.size()) {
        const auto time = TimeOfDay(s.substr(split));
        if (!time || split == 0) {
            return date;
        }
        seconds = *time;
        // A T or blanks between the date and the time.
        text = s.substr(0, split);
        if (text.back() == 'T') {
            text.remove_suffix(1);
        } else if (text.back() != ' ') {
            return date;
        }
        while (!text.empty() && text.back() == ' ') {
            text.remove_suffix(1);
        }
    }
    Tokens4 tokens;
    std::string_view after;
    if (!Tokens(text, tokens, after)) {
        return date;
    }
    if (tokens.size() == 1 && tokens[0].number && tokens[0].text.size() == 8 && after.empty()) {
        const std::string_view d = tokens[0].text;
        const Day day{Integer(d.substr(0, 4)), Integer(d.substr(4, 2)), Integer(d.substr(6, 2))};
        // Eight digits are a date only where they could be one of this era's.
        date.shaped = day.year >= 1800 && day.year < 2200 && day.month >= 1 && day.month <= 12 && day.day >= 1 &&
                      day.day <= 31;
        date.compact = true;
        if (date.shaped) {
            Add(date, DayOrder::yearFirst, day, seconds);
        }
        return date;
    }
    if (tokens.size() == 2) {
        MonthOnly(tokens, after, date);
        return date;
    }
    if (tokens.size() != 3) {
        return date;
    }
    if (tokens[0].number && tokens[1].number && tokens[2].number) {
        Numeric(tokens, after, seconds, date);
    } else {
        Named(tokens, after, seconds, date);
    }
    return date;
}

Date ReadOrdinal(std::string_view cell)
{
    Date date;
    const std::string_view s = Trim(cell);
    constexpr std::size_t longest = 13;  // a Unix time in milliseconds
    if (s.empty() || s.size() > longest || !std::all_of(s.begin(), s.end(), IsDigit)) {
        return date;
    }
    std::int64_t n = 0;
    for (const char d : s) {
        n = n * 10 + (d - '0');
    }
    date.shaped = true;
    for (const DayOrder o : dayOrders) {
        date.orders |= Bit(o);
        date.moments.at(static_cast<unsigned>(o)) = n;
    }
    return date;
}

std::optional<std::int64_t> ReadTime(std::string_view cell)
{
    return TimeOfDay(Trim(cell));
}

bool NameSaysDates(std::string_view name)
{
    // In English, Hungarian, German, French, Spanish, Italian, Polish,
    // Russian and Japanese.
    static constexpr std::array<std::string_view, 36> words{
        "date", "time", "day", "timestamp", "datetime", "period", "month", "year", "week",
        "datum", "d\xC3\xA1tum", "nap", "id\xC5\x91pont", "h\xC3\xB3nap", "\xC3\xA9v", "id\xC5\x91",
        "tag", "monat", "jahr", "zeit", "woche", "stichtag",
        "jour", "mois", "ann\xC3\xA9" "e", "annee", "heure", "semaine",
        "fecha", "fechas", "giorno", "mese", "anno", "dzie\xC5\x84",
        // Russian and Bulgarian, and Japanese.
        "\xD0\xB4\xD0\xB0\xD1\x82\xD0\xB0", "\xE6\x97\xA5\xE4\xBB\x98"};
    const std::string folded = Folded(name);
    std::size_t i = 0;
    while (i < folded.size()) {
        while (i < folded.size() && !IsLetter(folded[i])) {
            ++i;
        }
        const std::size_t from = i;
        while (i < folded.size() && IsLetter(folded[i])) {
            ++i;
        }
        const std::string_view word = std::string_view(folded).substr(from, i - from);
        if (!word.empty() && std::find(words.begin(), words.end(), word) != words.end()) {
            return true;
        }
    }
    return false;
}

}  // namespace csv
