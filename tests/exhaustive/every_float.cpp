// Checks the number conversions on every float bit pattern, with one thread a
// core:
//  - the formatter's text equals std::to_chars in general notation with
//    precision 6, which is defined as printf's "%.6g", which is what an
//    output stream writes for a float by default (--printf and --stream
//    check those too, at several times the cost);
//  - the reader gives the float back bit for bit from its shortest round-trip
//    text and from its "%.9g" text, and gives strtof's float for its "%.6g"
//    text, taking the whole text each time.
//
//   every_float [--stride N] [--format-only] [--printf] [--stream] [--threads N]
//
// --stride N checks every Nth pattern, from 0 (a prime keeps every exponent
// and many fractions); --format-only skips the reader; --threads N sets the
// number of threads, by default one a core. Prints the first differences it
// finds and exits 1 if there was any. With threads, says how far it is on
// standard error every 20 seconds: the share done, floats a second, time left.
#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>
#ifdef EVERY_FLOAT_THREADS
#include <chrono>
#include <thread>
#endif

#include "FloatText.h"

namespace {

// A read-only buffer over a text, as the reader's input. One serves a whole
// part: making a buffer copies the global locale, which threads contend for.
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
    bool printf = false;
    bool stream = false;
#ifdef EVERY_FLOAT_THREADS
    unsigned threads = std::max(1U, std::thread::hardware_concurrency());
#else
    unsigned threads = 1;
#endif
};

constexpr unsigned maxReports = 20;

// One thread's share of the patterns and what it found.
class Part {
public:
    Part(const Options& o, std::atomic<unsigned>& f) : opt(o), failures(f) { os.imbue(std::locale::classic()); }

    // Checks the patterns i * stride for every i congruent to index modulo the
    // thread count, counting in visited the patterns it has been through.
    void Run(unsigned index, std::atomic<std::uint64_t>& visited)
    {
        constexpr std::uint64_t patterns = std::uint64_t{1} << 32;
        std::uint64_t n = 0;
        for (std::uint64_t i = index; i * opt.stride < patterns && failures < maxReports; i += opt.threads) {
            if (++n % 65536 == 0) {
                visited.store(n, std::memory_order_relaxed);
            }
            const auto bits = static_cast<std::uint32_t>(i * opt.stride);
            const auto v = std::bit_cast<float>(bits);
            if (std::isfinite(v)) {
                ++checked;
                CheckOne(bits, v);
            }
        }
    }

    [[nodiscard]] std::uint64_t Checked() const { return checked; }
    [[nodiscard]] const std::vector<std::string>& Reports() const { return reports; }

private:
    void CheckOne(std::uint32_t bits, float v)
    {
        char mine[formatMax];
        char* const mineEnd = Format(mine, v);
        const std::string_view got(mine, static_cast<std::size_t>(mineEnd - mine));
        char buf[64];
        const char* end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6).ptr;
        const std::string_view want(buf, static_cast<std::size_t>(end - buf));
        if (got != want) {
            Fail(bits, "formatter", got, want);
        }
        if (opt.printf) {
            char text[64];
            const int n = std::snprintf(text, sizeof text, "%.6g", static_cast<double>(v));
            if (std::string_view(text, static_cast<std::size_t>(n)) != want) {
                Fail(bits, "snprintf", text, want);
            }
        }
        if (opt.stream) {
            os.str("");
            os << v;
            if (os.str() != want) {
                Fail(bits, "output stream", os.str(), want);
            }
        }
        if (opt.formatOnly) {
            return;
        }
        char text[64];
        end = std::to_chars(text, text + sizeof text, v).ptr;
        Expect(bits, "shortest", std::string_view(text, static_cast<std::size_t>(end - text)), bits);
        end = std::to_chars(text, text + sizeof text, v, std::chars_format::general, 9).ptr;
        Expect(bits, "%.9g", std::string_view(text, static_cast<std::size_t>(end - text)), bits);
        // The formatter's text is the "%.6g" text, as checked above; it is at
        // most 12 characters, so its end has room for strtof's terminator.
        *mineEnd = '\0';
        Expect(bits, "%.6g", got, std::bit_cast<std::uint32_t>(std::strtof(mine, nullptr)));
    }

    // Reads text and expects the float with bits want, the whole text taken.
    void Expect(std::uint32_t bits, const char* what, std::string_view text, std::uint32_t want)
    {
        in.Reset(text);
        float g = 42.5F;
        const std::ios_base::iostate st = Scan(in, g);
        const auto gotBits = std::bit_cast<std::uint32_t>(g);
        if (gotBits != want || st != std::ios::eofbit || !in.AtEnd()) {
            char got[64];
            std::snprintf(got, sizeof got, "%08x, state %d", static_cast<unsigned>(gotBits), static_cast<int>(st));
            char expected[16];
            std::snprintf(expected, sizeof expected, "%08x", static_cast<unsigned>(want));
            Fail(bits, "reader on " + std::string(what) + " text " + std::string(text), got, expected);
        }
    }

    void Fail(std::uint32_t bits, const std::string& what, std::string_view got, std::string_view want)
    {
        if (failures++ < maxReports) {
            char pattern[16];
            std::snprintf(pattern, sizeof pattern, "%08x", static_cast<unsigned>(bits));
            reports.push_back(std::string(pattern) + ": " + what + " gives '" + std::string(got) + "', expected '" +
                              std::string(want) + "'");
        }
    }

    const Options& opt;
    std::atomic<unsigned>& failures;  // all parts together, so that all stop soon after a fault
    std::uint64_t checked = 0;
    std::vector<std::string> reports;
    std::ostringstream os;
    TextBuf in;
};

#ifdef EVERY_FLOAT_THREADS
// Waits for the threads, saying how far they are every 20 seconds.
void Watch(const std::vector<std::atomic<std::uint64_t>>& visited, const std::atomic<unsigned>& running, std::uint64_t total)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    Clock::time_point last = start;
    while (running > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const Clock::time_point now = Clock::now();
        if (now - last < std::chrono::seconds(20)) {
            continue;
        }
        last = now;
        std::uint64_t done = 0;
        for (const auto& v : visited) {
            done += v.load(std::memory_order_relaxed);
        }
        const double seconds = std::chrono::duration<double>(now - start).count();
        const double rate = static_cast<double>(done) / seconds;
        const double left = rate > 0 ? static_cast<double>(total - std::min(done, total)) / rate : 0;
        std::fprintf(stderr, "every_float: %.1f%% of %llu patterns in %.0f s, %.2f million a second, about %.0f s left\n",
                     100.0 * static_cast<double>(done) / static_cast<double>(total), static_cast<unsigned long long>(total),
                     seconds, rate / 1e6, left);
    }
}
#endif

bool Parse(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--format-only") {
            o.formatOnly = true;
        } else if (a == "--printf") {
            o.printf = true;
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
        std::fprintf(stderr, "usage: every_float [--stride N] [--format-only] [--printf] [--stream] [--threads N]\n");
        return 2;
    }
    std::atomic<unsigned> failures{0};
    std::vector<Part> parts;
    parts.reserve(opt.threads);
    for (unsigned t = 0; t < opt.threads; ++t) {
        parts.emplace_back(opt, failures);
    }
#ifdef EVERY_FLOAT_THREADS
    std::vector<std::atomic<std::uint64_t>> visited(opt.threads);
    std::atomic<unsigned> running{opt.threads};
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < opt.threads; ++t) {
        pool.emplace_back([&, t] {
            parts[t].Run(t, visited[t]);
            --running;
        });
    }
    Watch(visited, running, ((std::uint64_t{1} << 32) + opt.stride - 1) / opt.stride);
    for (std::thread& t : pool) {
        t.join();
    }
#else
    // No std::thread here (MinGW's win32 thread model): the parts one by one.
    std::atomic<std::uint64_t> visited{0};
    for (unsigned t = 0; t < opt.threads; ++t) {
        parts[t].Run(t, visited);
    }
#endif
    std::uint64_t checked = 0;
    for (const Part& p : parts) {
        checked += p.Checked();
        for (const std::string& r : p.Reports()) {
            std::printf("%s\n", r.c_str());
        }
    }
    std::printf("%llu finite floats, %s, on %u threads: %u differences\n", static_cast<unsigned long long>(checked),
                opt.formatOnly ? "formatter" : "formatter and reader", opt.threads, failures.load());
    return failures == 0 ? 0 : 1;
}
