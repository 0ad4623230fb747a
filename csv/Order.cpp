#include "Order.h"

#include <algorithm>

#include "Words.h"

namespace csv {

void Chronology::Take(const Date& d, std::size_t line, std::string_view cell)
{
    possible &= d.orders;
    for (const DayOrder o : dayOrders) {
        if ((possible & Bit(o)) == 0) {
            continue;
        }
        Run& r = runs.at(static_cast<unsigned>(o));
        const std::int64_t moment = At(d, o);
        if (rows > 0 && !r.broken) {
            const int way = moment > r.last ? 1 : moment < r.last ? -1 : 0;
            if (way == 0 || (r.way != 0 && way != r.way)) {
                r.broken = true;
                r.repeated = way == 0;
                r.line = line;
                r.cell = cell;
                r.beforeLine = lastLine;
                r.before.assign(last.data(), lastSize);
            } else {
                r.way = way;
            }
        }
        r.last = moment;
    }
    ++rows;
    lastLine = line;
    lastSize = std::min(cell.size(), last.size());
    std::copy_n(cell.begin(), lastSize, last.begin());
}

bool Chronology::Decide(Order given, const std::string& column, bool& reversed, Failure& failure) const
{
    reversed = given == Order::newestFirst;
    if (rows < 2) {
        return true;
    }
    bool up = false;
    bool down = false;
    const Run* broken = nullptr;
    for (const DayOrder o : dayOrders) {
        if ((possible & Bit(o)) == 0) {
            continue;
        }
        const Run& r = runs.at(static_cast<unsigned>(o));
        if (r.broken) {
            broken = broken == nullptr ? &r : broken;
        } else {
            up = up || r.way > 0;
            down = down || r.way < 0;
        }
    }
    const std::string dates = "the dates in " + column;
    if (!up && !down) {
        const Run& r = *broken;
        if (r.repeated) {
            failure = {r.line, dates + " repeat: " + Quoted(r.cell) + " is on line " + std::to_string(r.beforeLine) +
                                   " too, and a day has one value"};
        } else {
            failure = {r.line, dates + " are out of order: " + Quoted(r.cell) + " follows " + Quoted(r.before) +
                                   " on line " + std::to_string(r.beforeLine) + ", where the dates before run " +
                                   (r.way > 0 ? "oldest" : "newest") + " first"};
        }
        return false;
    }
    if (up && down) {
        // Day and month read either way, and the two ways run opposite ways.
        if (given != Order::guessed) {
            return true;
        }
        failure = {0, dates + " run oldest first with the day and the month read one way, and newest first read "
                              "the other: give --oldest-first or --newest-first"};
        return false;
    }
    if (down && given == Order::oldestFirst) {
        failure = {0, dates + " run newest first, but --oldest-first was given"};
        return false;
    }
    if (up && given == Order::newestFirst) {
        failure = {0, dates + " run oldest first, but --newest-first was given"};
        return false;
    }
    reversed = down;
    return true;
}

}  // namespace csv
