#pragma once

// The order of the rows, from a column of dates: followed row by row in
// each order of day and month the dates can still be read in, so that only
// the dates' way (oldest or newest first) and the first row against it
// need be kept.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Dates.h"
#include "Settings.h"

namespace csv {

class Chronology {
public:
    // Whether the date is one in an order of day and month still possible.
    [[nodiscard]] bool Fits(const Date& d) const { return (d.orders & possible) != 0; }
    // The next row's date, which Fits.
    void Take(const Date& d, std::size_t line, std::string_view cell);
    // Whether the rows are to be reversed, as the dates and what the user
    // said settle it; false, with why, where they cannot.
    // where is "line" or "row", as the messages name a place.
    bool Decide(Order given, const std::string& column, std::string_view where, bool& reversed,
                Failure& failure) const;
    // The days on more than one row, in the order decided.
    [[nodiscard]] std::size_t SharedDays() const;

private:
    [[nodiscard]] Failure Broken(const std::string& dates, std::string_view where) const;

    // The dates read in one order: the way they run and where they stop.
    struct Run {
        std::int64_t last = 0;
        int way = 0;  // 1 oldest first, -1 newest first, 0 not yet seen
        bool broken = false;
        bool sharing = false;     // the last row's date is the one before's
        std::size_t shared = 0;   // days on more than one row
        std::size_t line = 0;
        std::string cell;
        std::size_t beforeLine = 0;
        std::string before;
    };

    unsigned possible = Bit(DayOrder::yearFirst) | Bit(DayOrder::dayFirst) | Bit(DayOrder::monthFirst);
    std::array<Run, 3> runs;
    std::size_t rows = 0;
    std::size_t lastLine = 0;
    // The last row's date as written, as much as a message shows of it:
    // copied for every row, so into room of its own.
    std::array<char, 64> last{};
    std::size_t lastSize = 0;
};

}  // namespace csv
