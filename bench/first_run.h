#pragma once

#include <cstdint>

// The job of erosodes as one loop, shared by the yardsticks: the search and
// the count together, the first rise starting the count. read(v) takes the
// next value into v and says whether there was one; trace(e, a) writes a
// trace line. Returns the length of the first run of rises.
template <class Read, class Trace>
std::int64_t FirstRun(Read read, Trace trace)
{
    float e = 0;
    float a = 0;
    bool ok = read(e) && read(a);
    std::int64_t nap = 0;
    bool counting = false;
    while (ok) {
        const bool rise = e < a;
        if (counting && !rise) {
            ok = false;
        }
        if (rise) {
            ++nap;
            counting = true;
        }
        e = a;
        const bool more = read(a);
        trace(e, a);
        ok = ok && more;
    }
    return nap;
}
