// The data file one number a read: the usual number in place off the file's
// buffer, any other a character at a time, with the read state kept as an
// input stream keeps it.

#include "Infile.h"

#include <cstdlib>
#include <iostream>

#include "FloatText.h"

// File names pass by value throughout the program.
void Infile::Nyit(std::string fname)  // NOLINT(performance-unnecessary-value-param)
{
    if (!b.Open(fname)) {
        std::cerr << "Hibas fajlnev\n";
        std::exit(1);
    }
}

void Infile::Read(float& df, Statusz& sf)
{
    if (!f.good()) {
        // As formatted extraction does: once the stream has ended or failed, no more.
        f.setstate(std::ios::failbit);
        sf = abnorm;
    } else if (const std::size_t taken = ScanPlain(b.Held(), df); taken > 0) {
        // The usual number, whole in the buffer; the stream stays good.
        b.Take(taken);
        sf = norm;
    } else {
        // Any other, or one that reaches the end of what was read: a
        // character at a time, across the reads it spans.
        f.setstate(Scan(b, df));
        // Data cut short must not pass for the whole file.
        if (b.Failed()) {
            std::cerr << "Olvasasi hiba\n";
            std::exit(1);
        }
        sf = f.fail() ? abnorm : norm;
    }
}

void Infile::Zar()
{
    b.Close();
}
