// The enumerator: the data file's numbers as pairs of neighbours, and a
// trace line at every step.

#include "Felsorolo.h"

#include <cassert>
#include <cstring>

#include "FloatText.h"
#include "SystemBuffers.h"

Felsorolo::Felsorolo(std::string fn)
{
    x.Nyit(std::move(fn));
}

void Felsorolo::First()
{
    x.Read(e, sx);
    x.Read(a, sx);
    held = static_cast<std::size_t>(Format(line.data(), a) - line.data());
}

void Felsorolo::Next()
{
    // The latest value's text begins after at most formatLongest characters
    // and a comma. Format may write formatMax from there, and the move reads
    // as much; the line end comes within that room.
    static_assert(formatLongest + 1 + formatMax <= lineRoom && formatLongest < formatMax);
    e = a;
    x.Read(a, sx);
    // The line opens with e's text, made when it was read as the latest
    // value, so each value is formatted once. Built whole and written at
    // once, so that a reader sees each step as it happens.
    char* const latest = line.data() + held + 1;
    latest[-1] = ',';
    char* p = Format(latest, a);
    const auto n = static_cast<std::size_t>(p - latest);
    assert(held <= formatLongest && n <= formatLongest);
    *p++ = '\n';
    WriteOut({line.data(), static_cast<std::size_t>(p - line.data())});
    // a's text opens the next line. A move of the full room is one move of
    // a fixed size, cheaper than one of n.
    std::memmove(line.data(), latest, formatMax);
    held = n;
}
