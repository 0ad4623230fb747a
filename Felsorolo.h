#pragma once

#include <string>
#include <utility>

#include "Infile.h"

// The numbers of a data file as overlapping pairs of neighbours,
// (previous value, latest value), reading one value ahead.
class Felsorolo {
public:
    explicit Felsorolo(std::string fn);

    void First();
    // Steps to the next pair and writes it as a trace line.
    void Next();
    std::pair<float, float> Current() const;
    bool End();

private:
    Infile x;
    float e = 0;
    float a = 0;
    // Nothing to hand out until First has read.
    Statusz sx = abnorm;
};
