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

    // Reads the first two values, and formats the second, which opens the
    // first trace line.
    void First();
    // Steps to the next pair and hands it to standard output's buffer as a
    // trace line in one piece; if it cannot be written, ends the process (see
    // WriteOut). The line reaches a reader at once when the buffer holds
    // nothing back, as main's does (the end-to-end test
    // lines_arrive_as_written checks it).
    void Next();
    // Defined here, as Feladat asks for the pair at every step.
    [[nodiscard]] std::pair<float, float> Current() const { return {e, a}; }
    // Whether the data is exhausted. Every call that finds it so closes the
    // file, which is harmless once it is closed.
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
    // long. Its room: that text and the comma, then the room Format needs for
    // the next value, which the line end and the move of the next text to
    // the front stay within (Felsorolo.cpp checks both).
    static constexpr std::size_t lineRoom = formatLongest + 1 + formatMax;
    std::array<char, lineRoom> line{};
    std::size_t held = 0;
};
