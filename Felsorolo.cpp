#include "Felsorolo.h"

#include <array>
#include <iostream>

#include "FloatText.h"

Felsorolo::Felsorolo(std::string fn)
{
    x.Nyit(std::move(fn));
}

void Felsorolo::First()
{
    x.Read(e, sx);
    x.Read(a, sx);
}

void Felsorolo::Next()
{
    e = a;
    x.Read(a, sx);
    // Built whole and flushed, so that a reader sees each step as it happens.
    std::array<char, 2 * formatMax + 2> line{};
    char* p = Format(line.data(), e);
    *p++ = ',';
    p = Format(p, a);
    *p++ = '\n';
    std::cout.write(line.data(), p - line.data()).flush();
}

std::pair<float, float> Felsorolo::Current() const
{
    return {e, a};
}

bool Felsorolo::End()
{
    if (sx == abnorm) {
        x.Zar();
    }
    return sx == abnorm;
}
