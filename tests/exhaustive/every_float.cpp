// Checks the number conversions on every float bit pattern, with one thread a
// core:
//  - the formatter's text equals std::to_chars in general notation with
//    precision 6, which is defined as printf's "%.6g", which is what an
//    output stream writes for a float by default (--printf and --stream
//    check those too, at several times the cost);
//  - the reader gives the float back bit for bit from its shortest round-trip
//    text and from its "%.9g" text, and gives strtof's float for its "%.6g"
//    text, taking the whole text each time;
//  - the reader rounds the texts between a float and the next one as their
//    place says, with no library's conversion to compare with: the exact
//    decimal midpoint goes to the even one of the two, a text a hair above it
//    to the upper, a hair below to the lower, and the midpoint rounded to 19
//    significant digits (the longest text the reader's scaled path takes) to
//    the side it fell on. The largest float's upper midpoint overflows. Every
//    seventh float's midpoint texts are also read with a minus sign.
//
//   every_float [--stride N] [--midpoint-stride M] [--format-only] [--printf] [--stream] [--threads N]
//
// --stride N checks every Nth pattern, from 0 (a prime keeps every exponent
// and many fractions); --midpoint-stride M reads the midpoint texts of every
// Mth of those only; --format-only skips the reader; --threads N sets the
// number of threads, by default one a core. Prints the first differences it
// finds and exits 1 if there was any. With threads, says how far it is on
// standard error every 20 seconds: the share done, floats a second, time left.
#include <algorithm>
#include <array>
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
#ifdef __linux__
#include <sched.h>
#endif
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

// The texts at and beside the midpoint between a positive float and the next,
// made from the midpoint's exact value with integers: (2m + 1) * 2^(e - 1) for
// a float m * 2^e, which is the odd number (2m + 1) * 5^(1 - e) times
// 10^(e - 1) when e < 1, and an integer otherwise.
class Midpoints {
public:
    Midpoints()
    {
        Limbs p{1};
        for (int k = 0; k < static_cast<int>(fives.size()); ++k, p = Times(p, 5)) {
            fives[static_cast<std::size_t>(k)] = p;
        }
        p = Limbs{1};
        for (int k = 0; k < static_cast<int>(twos.size()); ++k, p = Times(p, 2)) {
            twos[static_cast<std::size_t>(k)] = p;
        }
    }

    // The midpoint above the float with these bits, as decimal digits n and
    // a power of ten: the value is n * 10^exponent.
    void Exact(std::uint32_t bits, std::string& n, int& exponent) const
    {
        const std::uint32_t field = bits >> 23;
        const std::uint64_t m = field == 0 ? bits : (bits & 0x7FFFFF) | 0x800000;
        const int e = field == 0 ? -149 : static_cast<int>(field) - 150;
        if (e >= 1) {
            n = Digits(Times(twos[static_cast<std::size_t>(e - 1)], 2 * m + 1));
            exponent = 0;
        } else {
            n = Digits(Times(fives[static_cast<std::size_t>(1 - e)], 2 * m + 1));
            exponent = e - 1;
        }
    }

private:
    // Base 10^9, lowest limb first.
    using Limbs = std::vector<std::uint32_t>;
    static constexpr std::uint32_t base = 1'000'000'000;

    static Limbs Times(const Limbs& a, std::uint64_t f)
    {
        Limbs r;
        std::uint64_t carry = 0;
        for (const std::uint32_t limb : a) {
            const std::uint64_t t = limb * f + carry;
            r.push_back(static_cast<std::uint32_t>(t % base));
            carry = t / base;
        }
        for (; carry != 0; carry /= base) {
            r.push_back(static_cast<std::uint32_t>(carry % base));
        }
        return r;
    }

    static std::string Digits(const Limbs& a)
    {
        std::string s = std::to_string(a.back());
        char nine[16];
        for (std::size_t i = a.size() - 1; i-- > 0;) {
            std::snprintf(nine, sizeof nine, "%09u", static_cast<unsigned>(a[i]));
            s += nine;
        }
        return s;
    }

    std::array<Limbs, 151> fives;  // 5^k for k = 1 - e, up to 150
    std::array<Limbs, 104> twos;   // 2^k for k = e - 1, up to 103
};

#ifdef EVERY_FLOAT_THREADS
// The cores this process may run on: under taskset or a container's limit,
// fewer than the machine has.
unsigned UsableCores()
{
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
    }
#endif
    return std::max(1U, std::thread::hardware_concurrency());
}
#endif

struct Options {
    std::uint64_t stride = 1;
    std::uint64_t midpointStride = 1;
    bool formatOnly = false;
    bool printf = false;
    bool stream = false;
#ifdef EVERY_FLOAT_THREADS
    unsigned threads = UsableCores();
#else
    unsigned threads = 1;
#endif
};

constexpr unsigned maxReports = 20;
// Progress is counted in blocks of patterns, so that a 32-bit count, which
// every CPU updates without a lock, holds it.
constexpr std::uint64_t block = 65536;

// One thread's share of the patterns and what it found.
class Part {
public:
    Part(const Options& o, const Midpoints& mp, std::atomic<unsigned>& f) : opt(o), midpoints(mp), failures(f)
    {
        os.imbue(std::locale::classic());
    }

    // Checks the patterns i * stride for every i congruent to index modulo the
    // thread count, counting in visited the blocks of them it has been through.
    void Run(unsigned index, std::atomic<std::uint32_t>& visited)
    {
        constexpr std::uint64_t patterns = std::uint64_t{1} << 32;
        std::uint64_t n = 0;
        for (std::uint64_t i = index; i * opt.stride < patterns && failures < maxReports; i += opt.threads) {
            if (++n % block == 0) {
                visited.store(static_cast<std::uint32_t>(n / block), std::memory_order_relaxed);
            }
            const auto bits = static_cast<std::uint32_t>(i * opt.stride);
            const auto v = std::bit_cast<float>(bits);
            if (std::isfinite(v)) {
                ++checked;
                CheckOne(bits, v);
                if (!opt.formatOnly && bits < largestBits && i % opt.midpointStride == 0) {
                    ++midpointsChecked;
                    CheckMidpoint(bits, i % 7 == 0);
                }
            }
        }
    }

    [[nodiscard]] std::uint64_t Checked() const { return checked; }
    [[nodiscard]] std::uint64_t MidpointsChecked() const { return midpointsChecked; }

    // The largest float's upper midpoint, 2^128 - 2^103, lies at the edge of
    // the range: it and a hair above overflow, a hair below is the largest.
    void CheckTopMidpoint()
    {
        std::string n;
        int x = 0;
        midpoints.Exact(largestBits, n, x);
        for (const char* sign : {"", "-"}) {
            const std::uint32_t neg = *sign != '\0' ? signBit : 0;
            // Beyond the range the reader fails with the largest float of the sign.
            constexpr auto overflow = std::ios::eofbit | std::ios::failbit;
            Expect(largestBits, "the top midpoint", sign + n, largestBits | neg, overflow);
            Expect(largestBits, "above the top midpoint", sign + n + "1e-1", largestBits | neg, overflow);
            Expect(largestBits, "below the top midpoint", sign + Decremented(n) + "9e-1", largestBits | neg);
        }
    }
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

    static constexpr std::uint32_t largestBits = 0x7F7FFFFF;
    static constexpr std::uint32_t signBit = 0x80000000;

    // n - 1 for decimal digits n > 1.
    static std::string Decremented(std::string n)
    {
        std::size_t i = n.size();
        while (n[i - 1] == '0') {
            n[--i] = '9';
        }
        --n[i - 1];
        if (n.size() > 1 && n[0] == '0') {
            n.erase(0, 1);
        }
        return n;
    }

    // n + 1 for decimal digits n.
    static std::string Incremented(std::string n)
    {
        std::size_t i = n.size();
        while (i > 0 && n[i - 1] == '9') {
            n[--i] = '0';
        }
        if (i == 0) {
            return "1" + n;
        }
        ++n[i - 1];
        return n;
    }

    static std::string Text(const std::string& digits, int exponent)
    {
        return exponent == 0 ? digits : digits + "e" + std::to_string(exponent);
    }

    // The midpoint between bits and the next float, and the texts beside it.
    void CheckMidpoint(std::uint32_t bits, bool negative)
    {
        std::string n;
        int x = 0;
        midpoints.Exact(bits, n, x);
        const std::uint32_t even = (bits & 1) == 0 ? bits : bits + 1;
        const std::string exact = Text(n, x);
        const std::string above = Text(n + "1", x - 1);
        const std::string below = Text(Decremented(n) + "9", x - 1);
        // Rounded to 19 significant digits: up where the first digit dropped
        // is 5 or more. A carry out of the digits makes 10^19. Where only
        // zeros are dropped the text is the midpoint itself.
        std::string short19 = exact;
        std::uint32_t shortWant = even;
        if (n.find_first_not_of('0', 19) != std::string::npos) {
            std::string d = n.substr(0, 19);
            const bool up = n[19] >= '5';
            int dx = x + static_cast<int>(n.size()) - 19;
            if (up) {
                std::size_t i = d.size();
                while (i > 0 && d[i - 1] == '9') {
                    d[--i] = '0';
                }
                if (i == 0) {
                    d.assign(19, '0');
                    d[0] = '1';
                    ++dx;
                } else {
                    ++d[i - 1];
                }
            }
            short19 = Text(d, dx);
            shortWant = up ? bits + 1 : bits;
        }
        for (int k = 0; k < (negative ? 2 : 1); ++k) {
            const std::string sign = k == 0 ? "" : "-";
            const std::uint32_t neg = k == 0 ? 0 : signBit;
            Expect(bits, "exact midpoint", sign + exact, even | neg);
            Expect(bits, "above the midpoint", sign + above, (bits + 1) | neg);
            Expect(bits, "below the midpoint", sign + below, bits | neg);
            Expect(bits, "19-digit midpoint", sign + short19, shortWant | neg);
        }
        CheckShortMidpoint(bits, n, x, even);
    }

    // A midpoint of at most 19 significant digits reaches the direct or the
    // scaled path whole once its trailing zeros go into the exponent: there
    // it is a tie, for the even float, and padded to 19 digits, a unit of the
    // last above or below it is a text just off the tie, which those paths
    // must round to the upper or the lower float.
    void CheckShortMidpoint(std::uint32_t bits, const std::string& n, int x, std::uint32_t even)
    {
        const std::size_t significant = n.find_last_not_of('0') + 1;
        if (significant > 19) {
            return;
        }
        const std::string digits = n.substr(0, significant);
        const int dx = x + static_cast<int>(n.size() - significant);
        if (significant < n.size()) {
            Expect(bits, "midpoint without trailing zeros", Text(digits, dx), even);
        }
        const std::string padded = digits + std::string(19 - significant, '0');
        const int px = dx - static_cast<int>(19 - significant);
        Expect(bits, "19-digit unit above the midpoint", Text(Incremented(padded), px), bits + 1);
        Expect(bits, "19-digit unit below the midpoint", Text(Decremented(padded), px), bits);
    }

    // Reads text and expects the float with bits want and the state wantState,
    // the whole text taken.
    void Expect(std::uint32_t bits, const char* what, std::string_view text, std::uint32_t want,
                std::ios_base::iostate wantState = std::ios::eofbit)
    {
        in.Reset(text);
        float g = 42.5F;
        const std::ios_base::iostate st = Scan(in, g);
        const auto gotBits = std::bit_cast<std::uint32_t>(g);
        if (gotBits != want || st != wantState || !in.AtEnd()) {
            Fail(bits, "reader on " + std::string(what) + " text " + std::string(text), BitsAndState(gotBits, st),
                 BitsAndState(want, wantState));
        }
        ExpectInPlace(bits, what, text, want, wantState);
    }

    // The program reads the usual number in place, off its buffer, followed
    // by a separator and the NUL after what it holds. Where that reading
    // takes the text, it must give what Scan gives.
    void ExpectInPlace(std::uint32_t bits, const char* what, std::string_view text, std::uint32_t want,
                       std::ios_base::iostate wantState)
    {
        NulEndedBuffer<32> held;
        if (text.size() + 1 > held.room) {
            return;
        }
        const RoomBytes room = held.Room();
        std::copy(text.begin(), text.end(), room.From(0));
        room[text.size()] = '\n';
        held.Hold(text.size() + 1);
        float g = 42.5F;
        const std::size_t taken = ScanPlain(held.Held(), g);
        const auto gotBits = std::bit_cast<std::uint32_t>(g);
        if (taken != 0 && (taken != text.size() || gotBits != want || wantState != std::ios::eofbit)) {
            char got[64];
            std::snprintf(got, sizeof got, "%08x after %zu characters", static_cast<unsigned>(gotBits), taken);
            Fail(bits, "in-place reader on " + std::string(what) + " text " + std::string(text), got,
                 BitsAndState(want, wantState));
        }
    }

    static std::string BitsAndState(std::uint32_t bits, std::ios_base::iostate st)
    {
        char text[64];
        std::snprintf(text, sizeof text, "%08x, state %d", static_cast<unsigned>(bits), static_cast<int>(st));
        return text;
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
    const Midpoints& midpoints;
    std::atomic<unsigned>& failures;  // all parts together, so that all stop soon after a fault
    std::uint64_t checked = 0;
    std::uint64_t midpointsChecked = 0;
    std::vector<std::string> reports;
    std::ostringstream os;
    TextBuf in;
};

#ifdef EVERY_FLOAT_THREADS
// Waits for the threads, saying how far they are every 20 seconds.
void Watch(const std::vector<std::atomic<std::uint32_t>>& visited, const std::atomic<unsigned>& running, std::uint64_t total)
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
            done += block * v.load(std::memory_order_relaxed);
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
        } else if ((a == "--stride" || a == "--midpoint-stride" || a == "--threads") && i + 1 < argc) {
            const unsigned long n = std::strtoul(argv[++i], nullptr, 10);
            if (n == 0) {
                return false;
            }
            if (a == "--stride") {
                o.stride = n;
            } else if (a == "--midpoint-stride") {
                o.midpointStride = n;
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
        std::fprintf(stderr, "usage: every_float [--stride N] [--midpoint-stride M] [--format-only] [--printf] [--stream] [--threads N]\n");
        return 2;
    }
    std::atomic<unsigned> failures{0};
    const Midpoints midpoints;
    std::vector<Part> parts;
    parts.reserve(opt.threads);
    for (unsigned t = 0; t < opt.threads; ++t) {
        parts.emplace_back(opt, midpoints, failures);
    }
    if (!opt.formatOnly) {
        parts[0].CheckTopMidpoint();
    }
#ifdef EVERY_FLOAT_THREADS
    std::vector<std::atomic<std::uint32_t>> visited(opt.threads);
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
    std::atomic<std::uint32_t> visited{0};
    for (unsigned t = 0; t < opt.threads; ++t) {
        parts[t].Run(t, visited);
    }
#endif
    std::uint64_t checked = 0;
    std::uint64_t midpointsChecked = 0;
    for (const Part& p : parts) {
        checked += p.Checked();
        midpointsChecked += p.MidpointsChecked();
        for (const std::string& r : p.Reports()) {
            std::printf("%s\n", r.c_str());
        }
    }
    if (opt.formatOnly) {
        std::printf("%llu finite floats, formatter, on %u threads: %u differences\n",
                    static_cast<unsigned long long>(checked), opt.threads, failures.load());
    } else {
        std::printf("%llu finite floats, formatter and reader, the midpoints above %llu of them, on %u threads: %u differences\n",
                    static_cast<unsigned long long>(checked), static_cast<unsigned long long>(midpointsChecked), opt.threads,
                    failures.load());
    }
    return failures == 0 ? 0 : 1;
}
