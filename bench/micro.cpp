// One read and one trace line, the program's way and the standard stream's way.
#include <benchmark/benchmark.h>

#include <locale>
#include <sstream>
#include <string>

#include "Felsorolo.h"
#include "Infile.h"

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

void BM_TraceLineProgram(benchmark::State& state)
{
    float e = 99999.99F;
    char line[40];
    for (auto _ : state) {
        char* p = Format(line, line + sizeof line, e);
        *p++ = ',';
        p = Format(p, line + sizeof line, e - 0.01F);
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
