// Feeds arbitrary bytes to the program's reader and to the standard float
// extraction, and stops at the first difference.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../reader_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string diff = ReaderDifference(bytes);
    if (!diff.empty()) {
        std::fprintf(stderr, "%s\n", diff.c_str());
        std::abort();
    }
    // The formatter gets the first four bytes as a float, if it is finite:
    // the reader never gives infinity or NaN.
    float v = 0;
    if (size >= sizeof v) {
        std::memcpy(&v, data, sizeof v);
        const std::string f = std::isfinite(v) ? FormatDifference(v) : "";
        if (!f.empty()) {
            std::fprintf(stderr, "%s\n", f.c_str());
            std::abort();
        }
    }
    return 0;
}
