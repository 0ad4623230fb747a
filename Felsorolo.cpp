#include "Felsorolo.h"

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
    e = a;
    x.Read(a, sx);
    // The line opens with e's text, made when it was read as the latest
    // value, so each value is formatted once. Built whole and written at
    // once, so that a reader sees each step as it happens.
    char* const latest = line.data() + held + 1;
    latest[-1] = ',';
    char* p = Format(latest, a);
    const auto n = static_cast<std::size_t>(p - latest);
    *p++ = '\n';
    WriteOut({line.data(), static_cast<std::size_t>(p - line.data())});
    // a's text opens the next line. A move of the full room is one move of
    // a fixed size, cheaper than one of n.
    std::memmove(line.data(), latest, formatMax);
    held = n;
}
