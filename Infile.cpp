#include "Infile.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <locale>
#include <system_error>

#include "FloatText.h"

Infile::Infile()
{
    // Numbers always use a full stop, whatever the global locale becomes.
    f.imbue(std::locale::classic());
}

// File names pass by value throughout the program.
void Infile::Nyit(std::string fname)  // NOLINT(performance-unnecessary-value-param)
{
    // Binary, so that Windows neither ends the data at a Ctrl-Z byte nor
    // changes line ends: carriage returns are whitespace to the reader anyway.
    f.open(fname, std::ios::in | std::ios::binary);
    SkipMark();
    // The first look into the file also catches a name that opens but cannot be
    // read. A directory is as bad as a missing file, but some libraries open
    // one and read it as empty, so the file system is asked too.
    std::error_code ec;
    if (f.fail() || std::filesystem::is_directory(fname, ec)) {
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
    // As formatted extraction does: once the stream has ended or failed, no more.
    if (!f.good()) {
        f.setstate(std::ios::failbit);
    } else {
        // libstdc++'s file buffer throws when the system fails to read the
        // file (other libraries may end the data there quietly). Data cut
        // short must not pass for the whole file, so that ends the run.
        try {
            f.setstate(Scan(*f.rdbuf(), df));
        } catch (...) {
            std::cerr << "Olvasasi hiba\n";
            std::exit(1);
        }
    }
    sf = f.fail() ? abnorm : norm;
}

void Infile::Zar()
{
    f.close();
}
