#pragma once

#include <cstdint>
#include <fstream>
#include <ios>
#include <streambuf>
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

// Takes one number from in exactly as `in_stream >> df` does in the classic
// locale, and returns the state bits that extraction would set. It reads one
// character at a time, so a number of any length needs no more memory, and
// the character that stops the number stays in the buffer.
std::ios_base::iostate Scan(std::streambuf& in, float& df);
