#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <utility>

#include "FloatText.h"
#include "Infile.h"

// The numbers of a data file as overlapping pairs of neighbours,
// (previous value, latest value), reading one value ahead.
class Felsorolo {
public:
    explicit Felsorolo(std::string fn);

    // Reads the first two values.
    void First();
    // Steps to the next pair and hands it to standard output's buffer as a
    // trace line in one piece; if it cannot be written, ends the process (see
    // WriteOut). The line reaches a reader at once when the buffer holds
    // nothing back, as main's does (the end-to-end test
    // lines_arrive_as_written checks it).
    void Next();
    // Defined here, as the task asks for them at every step.
    [[nodiscard]] std::pair<float, float> Current() const { return {e, a}; }
    // Whether the data is exhausted; the first call that finds it so closes
    // the file.
    bool End()
    {
        if (sx == abnorm) {
            x.Zar();
        }
        return sx == abnorm;
    }

private:
    Infile x;
    float e = 0;
    float a = 0;
    // Nothing to hand out until First has read.
    Statusz sx = abnorm;
    // The next trace line, which starts with the text of a, held characters
    // long: a line is two values, a comma and a line end.
    std::array<char, 2 * formatMax + 2> line{};
    std::size_t held = 0;
};
