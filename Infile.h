#pragma once

#include <cstdint>
#include <istream>
#include <string>

#include "SystemBuffers.h"

// Whether the last read produced a number.
enum Statusz : std::uint32_t { norm = 0, abnorm = 1 };

// The data file, handed out one number per read.
class Infile {
public:
    Infile() = default;

    // Opens fname for reading; if it cannot be read, says so and ends the process with status 1.
    void Nyit(std::string fname);

    // Takes the next number into df; sf says whether there was one. If the
    // file cannot be read on, says so and ends the process with status 1.
    void Read(float& df, Statusz& sf);

    void Zar();

private:
    // The stream keeps the read state; its buffer, declared first so that it
    // outlives the stream, is the file.
    FileBuffer b;
    std::istream f{&b};
};
