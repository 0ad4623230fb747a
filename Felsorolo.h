#pragma once

#include <string>
#include <utility>

#include "Infile.h"

// The numbers of a data file as overlapping pairs of neighbours,
// (previous value, latest value), reading one value ahead.
class Felsorolo {
public:
    explicit Felsorolo(std::string fn);

    // Reads the first two values.
    void First();
    // Steps to the next pair and writes it as a trace line, in one write to
    // standard output's buffer: the line reaches a reader at once only when
    // standard output is unbuffered, as main makes it (the end-to-end test
    // lines_arrive_as_written checks it).
    void Next();
    std::pair<float, float> Current() const;
    // Whether the data is exhausted; the first call that finds it so closes
    // the file.
    bool End();

private:
    Infile x;
    float e = 0;
    float a = 0;
    // Nothing to hand out until First has read.
    Statusz sx = abnorm;
};
