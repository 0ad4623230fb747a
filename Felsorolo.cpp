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
    // Built whole and written at once, so that a reader sees each step as it
    // happens.
    std::array<char, 2 * formatMax + 2> line{};
    char* p = Format(line.data(), e);
    *p++ = ',';
    p = Format(p, a);
    *p++ = '\n';
    // Straight to the stream's buffer, past the stream's sentries and flags,
    // which add nothing here. Standard output keeps no buffer (main sees to
    // that), so the line is out, flushed, once this returns. A failure marks
    // the stream, for the end of the run to report.
    std::streambuf& out = *std::cout.rdbuf();
    const std::streamsize n = p - line.data();
    if (out.sputn(line.data(), n) != n) {
        std::cout.setstate(std::ios::badbit);
    }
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
