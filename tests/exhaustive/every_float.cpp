// Checks the number conversions on every float bit pattern, with one thread a
// core:
//  - the formatter's text equals snprintf's "%.6g", which is what an output
//    stream writes for a float by default (--stream checks that instead);
//  - the reader gives the float back bit for bit from its shortest round-trip
//    text and from its "%.9g" text, and gives strtof's float for its "%.6g"
//    text, taking the whole text each time.
//
//   every_float [--stride N] [--format-only] [--stream] [--threads N]
//
// --stride N checks every Nth pattern, from 0 (a prime keeps every exponent
// and many fractions); --format-only skips the reader. Prints the first
// differences it finds and exits 1 if there was any.
#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <mutex>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "FloatText.h"

namespace {

// A read-only buffer over a text, as the reader's input. One serves a thread:
// making a buffer copies the global locale, which threads would contend for.
class TextBuf : public std::streambuf {
public:
    void Reset(std::string_view s)
    {
        char* p = const_cast<char*>(s.data());
        setg(p, p, p + s.size());
    }
    [[nodiscard]] bool AtEnd() const { return gptr() == egptr(); }
};

struct Options {
    std::uint64_t stride = 1;
    bool formatOnly = false;
    bool stream = false;
    unsigned threads = std::max(1U, std::thread::hardware_concurrency());
};

class Checker {
public:
    explicit Checker(const Options& o) : opt(o) {}

    // Checks the patterns i * stride whose index i is congruent to part modulo the thread count.
    void Run(unsigned part)
    {
        std::ostringstream os;
        os.imbue(std::locale::classic());
        TextBuf in;
        std::uint64_t done = 0;
        for (std::uint64_t i = part; i * opt.stride < (std::uint64_t{1} << 32); i += opt.threads) {
            const auto bits = static_cast<std::uint32_t>(i * opt.stride);
            const auto v = std::bit_cast<float>(bits);
            if (!std::isfinite(v)) {
                continue;
            }
            ++done;
            CheckOne(bits, v, os, in);
            if (failures.load(std::memory_order_relaxed) >= 20) {
                break;
            }
        }
        checked += done;
    }

    [[nodiscard]] std::uint64_t Checked() const { return checked.load(); }
    [[nodiscard]] unsigned Failures() const { return failures.load(); }

private:
    void CheckOne(std::uint32_t bits, float v, std::ostringstream& os, TextBuf& in)
    {
        char mine[32];
        const std::string_view got(mine, static_cast<std::size_t>(Format(mine, v) - mine));
        char want[64];
        const int n = std::snprintf(want, sizeof want, "%.6g", static_cast<double>(v));
        if (got != std::string_view(want, static_cast<std::size_t>(n))) {
            Fail(bits, "formatter", got, want);
        }
        if (opt.stream) {
            os.str("");
            os << v;
            if (os.str() != std::string_view(want, static_cast<std::size_t>(n))) {
                Fail(bits, "stream against snprintf", os.str(), want);
            }
        }
        if (opt.formatOnly) {
            return;
        }
        char text[64];
        const std::string_view shortest(text, static_cast<std::size_t>(std::to_chars(text, text + sizeof text, v).ptr - text));
        Expect(in, bits, "shortest", shortest, bits);
        const char* end9 = std::to_chars(text, text + sizeof text, v, std::chars_format::general, 9).ptr;
        Expect(in, bits, "%.9g", std::string_view(text, static_cast<std::size_t>(end9 - text)), bits);
        // got is the "%.6g" text, as checked above.
        const std::string six(got);
        Expect(in, bits, "%.6g", six, std::bit_cast<std::uint32_t>(std::strtof(six.c_str(), nullptr)));
    }

    // Reads text with the reader and expects the float with bits want, the whole text taken.
    void Expect(TextBuf& in, std::uint32_t bits, const char* what, std::string_view text, std::uint32_t want)
    {
        in.Reset(text);
        float g = 42.5F;
        const std::ios_base::iostate st = Scan(in, g);
        if (std::bit_cast<std::uint32_t>(g) != want || st != std::ios::eofbit || !in.AtEnd()) {
            char account[96];
            std::snprintf(account, sizeof account, "%08x state %d", static_cast<unsigned>(std::bit_cast<std::uint32_t>(g)),
                          static_cast<int>(st));
            char expected[32];
            std::snprintf(expected, sizeof expected, "%08x", static_cast<unsigned>(want));
            Fail(bits, (std::string("reader on ") + what + " text " + std::string(text)).c_str(), account, expected);
        }
    }

    void Fail(std::uint32_t bits, const char* what, std::string_view got, std::string_view want)
    {
        const std::lock_guard<std::mutex> lock(print);
        if (failures++ < 20) {
            std::printf("%08x: %s gives '%.*s', expected '%.*s'\n", static_cast<unsigned>(bits), what,
                        static_cast<int>(got.size()), got.data(), static_cast<int>(want.size()), want.data());
        }
    }

    const Options opt;
    std::atomic<std::uint64_t> checked{0};
    std::atomic<unsigned> failures{0};
    std::mutex print;
};

bool Parse(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--format-only") {
            o.formatOnly = true;
        } else if (a == "--stream") {
            o.stream = true;
        } else if ((a == "--stride" || a == "--threads") && i + 1 < argc) {
            const unsigned long n = std::strtoul(argv[++i], nullptr, 10);
            if (n == 0) {
                return false;
            }
            if (a == "--stride") {
                o.stride = n;
            } else {
                o.threads = static_cast<unsigned>(n);
            }
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    Options opt;
    if (!Parse(argc, argv, opt)) {
        std::fprintf(stderr, "usage: every_float [--stride N] [--format-only] [--stream] [--threads N]\n");
        return 2;
    }
    Checker checker(opt);
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < opt.threads; ++t) {
        pool.emplace_back([&checker, t] { checker.Run(t); });
    }
    for (std::thread& t : pool) {
        t.join();
    }
    std::printf("%llu finite floats checked (%s) on %u threads: %u differences\n",
                static_cast<unsigned long long>(checker.Checked()),
                opt.formatOnly ? "formatter" : "formatter and reader", opt.threads, checker.Failures());
    return checker.Failures() == 0 ? 0 : 1;
}
