#include "Felsorolo.h"

#include <iostream>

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
    // Flushed, so that a reader sees each step as it happens.
    std::cout << e << ',' << a << std::endl;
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
