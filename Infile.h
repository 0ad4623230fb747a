#pragma once

#include <cstdint>
#include <fstream>
#include <string>

// Whether the last read produced a number.
enum Statusz : std::uint32_t { norm = 0, abnorm = 1 };

// The data file, handed out one number per read.
class Infile {
public:
    Infile();

    // Opens fname for reading; if it cannot be read, says so and ends the process with status 1.
    void Nyit(std::string fname);

    // Takes the next number into df; sf says whether there was one. If the
    // file cannot be read on, says so and ends the process with status 1.
    void Read(float& df, Statusz& sf);

    void Zar();

private:
    void SkipMark();

    std::ifstream f;
};
