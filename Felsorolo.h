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

// Writes v as an output stream writes a float by default: general notation
// with 6 significant digits, as "%.6g" does. Returns the end of the text.
// Any float fits in 16 characters.
char* Format(char* first, char* last, float v);
