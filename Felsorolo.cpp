#include "Felsorolo.h"

#include <array>
#include <charconv>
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
    // Built whole and flushed, so that a reader sees each step as it happens.
    std::array<char, 40> line{};
    char* const end = line.data() + line.size();
    char* p = Format(line.data(), end, e);
    *p++ = ',';
    p = Format(p, end, a);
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

char* Format(char* first, char* last, float v)
{
    return std::to_chars(first, last, v, std::chars_format::general, 6).ptr;
}
