// One read, one formatted value and one trace line, the program's way and the
// standard library's way.
#include <benchmark/benchmark.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "FloatText.h"

namespace {

// Many typical values: a few digits, two decimals, one to a line.
std::string Values()
{
    std::string s;
    for (int i = 0; i < 100000; ++i) {
        s += std::to_string(100000 - i) + "." + std::to_string(10 + i % 90) + "\n";
    }
    return s;
}

void BM_ReadProgram(benchmark::State& state)
{
    const std::string data = Values();
    std::istringstream in(data);
    float v = 0;
    for (auto _ : state) {
        if (Scan(*in.rdbuf(), v) != std::ios::goodbit) {
            in.str(data);
        }
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_ReadProgram);

void BM_ReadStream(benchmark::State& state)
{
    const std::string data = Values();
    std::istringstream in(data);
    in.imbue(std::locale::classic());
    float v = 0;
    for (auto _ : state) {
        if (!(in >> v)) {
            in.clear();
            in.str(data);
        }
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_ReadStream);

// A long token: 400 digits, past what the reader keeps.
void BM_ReadProgramLongToken(benchmark::State& state)
{
    const std::string data = "0." + std::string(399, '3') + " ";
    float v = 0;
    for (auto _ : state) {
        std::istringstream in(data);
        Scan(*in.rdbuf(), v);
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_ReadProgramLongToken);

// One value formatted, the program's way and by std::to_chars with a
// precision, over typical values and over floats of every magnitude.
std::vector<float> TypicalValues()
{
    std::vector<float> v;
    for (int i = 0; i < 4096; ++i) {
        v.push_back(99999.99F - 0.01F * static_cast<float>(i));
    }
    return v;
}

std::vector<float> AllMagnitudes()
{
    std::vector<float> v;
    for (std::uint32_t b = 0x00800000; b < 0x7F800000; b += 0x7F800000 / 4096) {
        v.push_back(std::bit_cast<float>(b));
    }
    return v;
}

char* ToChars(char* text, float v)
{
    return std::to_chars(text, text + 64, v, std::chars_format::general, 6).ptr;
}

// Formats values(), one value a call, with format.
void BM_Format(benchmark::State& state, std::vector<float> (*values)(), char* (*format)(char*, float))
{
    const std::vector<float> v = values();
    char text[64];
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(format(text, v[i]));
        benchmark::ClobberMemory();
        if (++i == v.size()) {
            i = 0;
        }
    }
}
BENCHMARK_CAPTURE(BM_Format, Program_Typical, TypicalValues, Format);
BENCHMARK_CAPTURE(BM_Format, ToChars_Typical, TypicalValues, ToChars);
BENCHMARK_CAPTURE(BM_Format, Program_AllMagnitudes, AllMagnitudes, Format);
BENCHMARK_CAPTURE(BM_Format, ToChars_AllMagnitudes, AllMagnitudes, ToChars);

void BM_TraceLineProgram(benchmark::State& state)
{
    float e = 99999.99F;
    char line[40];
    for (auto _ : state) {
        char* p = Format(line, e);
        *p++ = ',';
        p = Format(p, e - 0.01F);
        *p++ = '\n';
        benchmark::DoNotOptimize(line);
        e -= 0.01F;
    }
}
BENCHMARK(BM_TraceLineProgram);

void BM_TraceLineStream(benchmark::State& state)
{
    float e = 99999.99F;
    std::ostringstream out;
    for (auto _ : state) {
        out.str("");
        out << e << ',' << e - 0.01F << '\n';
        benchmark::DoNotOptimize(out);
        e -= 0.01F;
    }
}
BENCHMARK(BM_TraceLineStream);

}  // namespace

BENCHMARK_MAIN();
