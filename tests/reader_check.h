#pragma once

#include <cstring>
#include <ios>
#include <locale>
#include <sstream>
#include <string>
#include <string_view>

#include "FloatText.h"

// The oracle is libstdc++'s float extraction, which follows the rules the
// reader keeps. LLVM's libc++ (release 14) does not: it reads "0x10" as 16,
// takes "inf" and "nan" as numbers, fails on "1e-50" and "1e-45" where
// libstdc++ gives 0 and the smallest float, and stores infinity for "1e39"
// where libstdc++ stores the largest float. Its build checks the reader with
// every_float and the end-to-end cases instead.
#if defined(_LIBCPP_VERSION)
#error "the differential checks need libstdc++'s float extraction as their oracle"
#endif

// Reads bytes number by number with the program's reader and with the standard
// float extraction side by side, until the standard one fails. At each number
// the in-place reader, which the program tries first, is tried too, on the
// rest of the bytes (a std::string's NUL follows them). Returns an account of
// the first difference in value, state or position, or "" if none.
inline std::string ReaderDifference(const std::string& bytes)
{
    std::istringstream want(bytes);
    std::istringstream got(bytes);
    want.imbue(std::locale::classic());
    for (int i = 0;; ++i) {
        // A slot value no read gives, so that a slot left alone shows.
        float w = 42.5F;
        float g = 42.5F;
        float h = 42.5F;
        const auto from = static_cast<std::size_t>(got.rdbuf()->pubseekoff(0, std::ios::cur, std::ios::in));
        const std::size_t taken = ScanPlain(NulEnded(bytes).Drop(from), h);
        want >> w;
        const std::ios_base::iostate st = Scan(*got.rdbuf(), g);
        const auto wantPos = want.rdbuf()->pubseekoff(0, std::ios::cur, std::ios::in);
        const auto gotPos = got.rdbuf()->pubseekoff(0, std::ios::cur, std::ios::in);
        // What the stream gave, then what a reader gave instead.
        const auto report = [&](const auto&... other) {
            std::ostringstream os;
            os.precision(9);
            os << "read " << i << ": stream gives " << w << " state " << want.rdstate() << " at " << wantPos;
            (os << ... << other);
            return os.str();
        };
        if (std::memcmp(&w, &g, sizeof w) != 0 || st != want.rdstate() || wantPos != gotPos) {
            return report(", reader gives ", g, " state ", st, " at ", gotPos);
        }
        if (taken != 0 && (std::memcmp(&w, &h, sizeof w) != 0 || want.rdstate() != std::ios::goodbit ||
                           static_cast<std::streamoff>(from + taken) != wantPos)) {
            return report(", in-place reader gives ", h, " at ", from + taken);
        }
        if (!want.good()) {
            return "";
        }
    }
}

// Formats v with the program's formatter and with a default output stream.
// Returns both texts if they differ, or "" if not.
inline std::string FormatDifference(float v)
{
    std::ostringstream want;
    want.imbue(std::locale::classic());
    want << v;
    char buf[32];
    const std::string got(buf, Format(buf, v));
    return got == want.str() ? "" : "stream writes " + want.str() + ", formatter writes " + got;
}
