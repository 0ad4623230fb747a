#include "Infile.h"

#include <cstdlib>
#include <iostream>
#include <locale>

Infile::Infile()
{
    // Numbers always use a full stop, whatever the global locale becomes.
    f.imbue(std::locale::classic());
}

// File names pass by value throughout the program.
void Infile::Nyit(std::string fname)  // NOLINT(performance-unnecessary-value-param)
{
    f.open(fname);
    SkipMark();
    // The first look into the file also catches a name that opens but cannot be
    // read, such as a directory: that is as bad as a missing file.
    if (f.fail()) {
        std::cerr << "Hibas fajlnev\n";
        std::exit(1);
    }
}

// Windows editors start UTF-8 files with a byte-order mark; skip it there and
// nowhere else. A partial mark is put back so that it reads as no number.
void Infile::SkipMark()
{
    constexpr unsigned char mark[] = {0xEF, 0xBB, 0xBF};
    int n = 0;
    for (const unsigned char b : mark) {
        if (f.peek() != b) {
            for (; n > 0; --n) {
                f.unget();
            }
            return;
        }
        f.get();
        ++n;
    }
}

void Infile::Read(float& df, Statusz& sf)
{
    f >> df;
    sf = f.fail() ? abnorm : norm;
}

void Infile::Zar()
{
    f.close();
}
