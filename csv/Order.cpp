/*
 * Finds which way a column of dates runs without keeping the rows. Take compares each date with
 * the one before it under every reading of day and month that still fits all the dates, and marks
 * a reading broken at its first turn against its own direction. Decide then weighs the readings
 * that are both possible and unbroken against the order the user gave, and Broken words the
 * message when none is left. Rows have to be taken in the file's order, and all of them before
 * Decide or SharedDays is asked.
 */
#include "Order.h"

#include <algorithm>

#include "Words.h"

namespace csv {

void Chronology::Take(const Date& d, std::size_t line, std::string_view cell)
{
    // Readings are only ever struck out. A date that shares none with those left would empty the
    // mask, which is why it has to pass Fits first.
    possible &= d.orders;
    for (const DayOrder o : dayOrders) {
        if ((possible & Bit(o)) == 0) {
            continue;
        }
        Run& r = runs.at(static_cast<unsigned>(o));
        const std::int64_t moment = At(d, o);
        if (rows > 0 && !r.broken) {
            // Rows of one date keep the file's order.
            const int way = moment > r.last ? 1 : moment < r.last ? -1 : 0;
            // Counted once for each stretch of equal dates: moments 5, 5, 5, 6, 6 give 2.
            r.shared += static_cast<std::size_t>(way == 0 && !r.sharing);
            r.sharing = way == 0;
            if (way == 0) {
                r.last = moment;
                continue;
            }
            if (r.way != 0 && way != r.way) {
                r.broken = true;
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
    // Updated after the loop, which still needs the row before for its message.
    lastLine = line;
    lastSize = std::min(cell.size(), last.size());
    std::copy_n(cell.begin(), lastSize, last.begin());
}

// The first row against the dates' way, in the first order still possible.
Failure Chronology::Broken(const std::string& dates, std::string_view where) const
{
    for (const DayOrder o : dayOrders) {
        const Run& r = runs.at(static_cast<unsigned>(o));
        if ((possible & Bit(o)) == 0 || !r.broken) {
            continue;
        }
        return {r.line, dates + " are out of order: " + Quoted(r.cell) + " follows " + Quoted(r.before) + " on " + std::string(where) + " " +
                            std::to_string(r.beforeLine) + ", where the dates before run " +
                            (r.way > 0 ? "oldest" : "newest") + " first"};
    }
    return {};
}

bool Chronology::Decide(Order given, const std::string& column, std::string_view where, bool& reversed,
                        Failure& failure) const
{
    // This stands where the dates settle nothing: fewer than two rows, one date throughout, or two
    // readings that disagree.
    reversed = given == Order::newestFirst;
    if (rows < 2) {
        return true;
    }
    // The ways the dates run in the orders they keep to.
    bool up = false;
    bool down = false;
    for (const DayOrder o : dayOrders) {
        const Run& r = runs.at(static_cast<unsigned>(o));
        if ((possible & Bit(o)) != 0 && !r.broken) {
            up = up || r.way > 0;
            down = down || r.way < 0;
        }
    }
    const std::string dates = "the dates in " + column;
    if (!up && !down) {
        failure = Broken(dates, where);
        // Every row of one date: the file's order, as for one row.
        return failure.what.empty();
    }
    // For example, 01/02/2024 then 02/01/2024 runs backwards with the day first and forwards with
    // the month first. The failure is filled in even when the given order settles it, so only the
    // returned value tells.
    if (up && down) {
        // Day and month read either way, and the two ways run opposite ways.
        failure = {0, dates + " run oldest first with the day and the month read one way, and newest first read "
                              "the other: give --oldest-first or --newest-first"};
        return given != Order::guessed;
    }
    if ((down && given == Order::oldestFirst) || (up && given == Order::newestFirst)) {
        failure = {0, dates + (down ? " run newest first, but --oldest-first was given"
                                    : " run oldest first, but --newest-first was given")};
        return false;
    }
    reversed = down;
    return true;
}

// Counts in the first reading still standing, or gives 0 if none is.
std::size_t Chronology::SharedDays() const
{
    for (const DayOrder o : dayOrders) {
        const Run& r = runs.at(static_cast<unsigned>(o));
        if ((possible & Bit(o)) != 0 && !r.broken) {
            return r.shared;
        }
    }
    return 0;
}

}  // namespace csv
