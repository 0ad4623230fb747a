// The task, the length of the first run of rises, and the program's entry.

#include <cstdint>
#include <string>

#include "Felsorolo.h"
#include "SystemBuffers.h"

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
    // Standard output goes through the program's own buffer: one write a
    // line, each line out as soon as it is written, on every C++ library. A
    // module that ends the process does so inside main, whose frame, and the
    // buffer with it, outlives the library's flush at exit; when main returns,
    // the library's buffer is put back first. (An exception that nothing
    // catches need unwind nothing, but the program's own code throws none.)
    const StandardOutput out;
    // Out before the data file is opened.
    WriteOut("Hello world!\n");
    Felsorolo t("Adat.txt");
    WriteOut(std::to_string(Feladat(t)) + " napig erosodott a kubrav\n");
    return 0;
}
