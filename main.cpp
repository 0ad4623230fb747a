#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>

#include "Felsorolo.h"

// Length in days of the first run of strict rises; 0 when the values never rise.
std::int64_t Feladat(Felsorolo& t)
{
    t.First();

    bool l = false;
    while (!t.End() && !l) {
        const auto p = t.Current();
        l = p.first < p.second;
        t.Next();
    }

    // The rise that ended the search is the first day. A run of strict rises
    // passes through distinct floats, of which there are 4,278,190,079 (the
    // finite ones, with 0 and -0 as one), so it rises at most 4,278,190,078
    // times: past a signed 32-bit count.
    std::int64_t nap = l ? 1 : 0;
    l = false;
    while (!t.End() && !l) {
        const auto p = t.Current();
        if (p.first >= p.second) {
            l = true;
        } else {
            ++nap;
        }
        t.Next();
    }
    return nap;
}

int main()
{
    // Every line goes to the system as it is written, so standard output keeps
    // no buffer: the stream hands each line, written in one piece, to C's
    // stdio, which writes it at once. Felsorolo's trace lines count on this.
    // Before any output this cannot fail.
    static_cast<void>(std::setvbuf(stdout, nullptr, _IONBF, 0));
    // The greeting must be out before the data file is opened, even with a
    // library whose std::cout keeps a buffer of its own.
    std::cout << "Hello world!\n" << std::flush;
    Felsorolo t("Adat.txt");
    std::cout << std::to_string(Feladat(t)) + " napig erosodott a kubrav\n";
    // Output that never arrived must not pass for success.
    if (!std::cout.flush()) {
        std::cerr << "Irasi hiba\n";
        return 1;
    }
    return 0;
}
