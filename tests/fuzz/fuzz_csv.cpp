// Arbitrary bytes through erosodes-csv's whole reading, as a file on disk,
// with a few options drawn from the first byte. Beside what the sanitizers
// catch, each value written must be a plain decimal number erosodes reads,
// and the number of a cell of the input: its text is found in the input's
// bytes (as UTF-8, UTF-16 or a code page writes it), and it reads there, in
// the convention the run chose, as the number written.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "Convert.h"
#include "Input.h"
#include "Settings.h"
#include "Values.h"

namespace {

// The one file each input is written to, made once in TMPDIR and removed
// at exit.
class Scratch {
public:
    Scratch()
    {
        const char* dir = std::getenv("TMPDIR");
        name = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/fuzz_csv.XXXXXX";
        const int fd = mkstemp(name.data());
        if (fd < 0) {
            std::perror("fuzz_csv: mkstemp");
            std::abort();
        }
        close(fd);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    Scratch(Scratch&&) = delete;
    Scratch& operator=(Scratch&&) = delete;
    ~Scratch() { unlink(name.c_str()); }

    const std::string& Hold(std::string_view bytes) const
    {
        std::FILE* out = std::fopen(name.c_str(), "wb");
        if (out == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() ||
            std::fclose(out) != 0) {
            std::perror("fuzz_csv: writing the input");
            std::abort();
        }
        return name;
    }

private:
    std::string name;
};

[[noreturn]] void Fail(const std::string& what, std::string_view value)
{
    std::fprintf(stderr, "fuzz_csv: %s: \"%.*s\"\n", what.c_str(), static_cast<int>(value.size()), value.data());
    std::abort();
}

// The options a user might give, from the bits of one byte.
csv::Settings SettingsOf(unsigned char b)
{
    csv::Settings s;
    if ((b & 3U) == 1) {
        s.decimal = csv::Mark::point;
    } else if ((b & 3U) == 2) {
        s.decimal = csv::Mark::comma;
    }
    const unsigned header = (b >> 2U) & 3U;
    s.header = header == 1 ? csv::Header::yes : header == 2 ? csv::Header::no : csv::Header::guessed;
    s.skipMissing = ((b >> 4U) & 1U) != 0;
    s.skipBadRows = ((b >> 5U) & 1U) != 0;
    const unsigned order = (b >> 6U) & 3U;
    s.order = order == 1 ? csv::Order::oldestFirst : order == 2 ? csv::Order::newestFirst : csv::Order::guessed;
    if (order == 3) {
        s.encoding = csv::Encoding::windows1250;
    }
    s.memory = std::size_t{64} << 20U;
    return s;
}

bool Finite(const std::string& v)
{
    return std::isfinite(std::strtof(v.c_str(), nullptr));
}

// A minus, digits and at most one full stop with digits after it, that a
// float holds: what erosodes reads, and all Adat.txt may hold.
bool Plain(const std::string& v)
{
    std::size_t i = v.size() > 1 && v[0] == '-' ? 1 : 0;
    const std::size_t whole = i;
    while (i < v.size() && v[i] >= '0' && v[i] <= '9') {
        ++i;
    }
    if (i == whole) {
        return false;
    }
    if (i < v.size() && v[i] == '.') {
        const std::size_t fraction = ++i;
        while (i < v.size() && v[i] >= '0' && v[i] <= '9') {
            ++i;
        }
        if (i == fraction) {
            return false;
        }
    }
    return i == v.size() && Finite(v);
}

// The cell's text read again here: a sign, the separators of thousands of
// the convention dropped, its mark made a full stop; empty where it holds
// anything else (an exponent, say).
std::string Reread(std::string_view s, csv::Mark mark)
{
    const char decimal = mark == csv::Mark::point ? '.' : ',';
    const char grouping = mark == csv::Mark::point ? ',' : '.';
    std::string out;
    if (s.substr(0, 1) == "-" || s.substr(0, 1) == "+") {
        out += s[0] == '-' ? "-" : "";
        s.remove_prefix(1);
    } else if (s.substr(0, 3) == "\xE2\x88\x92") {
        out += '-';
        s.remove_prefix(3);
    }
    bool marked = false;
    while (!s.empty()) {
        std::size_t skip = 0;
        for (const std::string_view blank : {" ", "\xC2\xA0", "\xE2\x80\xAF", "'", "\xE2\x80\x99"}) {
            if (s.substr(0, blank.size()) == blank) {
                skip = blank.size();
            }
        }
        const char c = s[0];
        if (skip == 0 && c == grouping && !marked) {
            skip = 1;
        }
        if (skip > 0) {
            s.remove_prefix(skip);
            continue;
        }
        if (c == decimal && !marked) {
            marked = true;
            out += '.';
        } else if (c >= '0' && c <= '9') {
            out += c;
        } else {
            return {};
        }
        s.remove_prefix(1);
    }
    return out;
}

// A decimal's digits without the zeros that do not change it, for comparing.
std::string Canonical(std::string v)
{
    const bool negative = !v.empty() && v[0] == '-';
    if (negative) {
        v.erase(0, 1);
    }
    if (v.find('.') != std::string::npos) {
        while (v.back() == '0') {
            v.pop_back();
        }
        if (v.back() == '.') {
            v.pop_back();
        }
    }
    if (v.empty() || v[0] == '.') {
        v.insert(0, 1, '0');
    }
    while (v.size() > 1 && v[0] == '0' && v[1] != '.') {
        v.erase(0, 1);
    }
    return (negative && v != "0" ? "-" : "") + v;
}

// The bytes a text of a number may be in the input as: UTF-8, UTF-16
// either way, and one byte a character as the code pages write the few
// characters past ASCII a number holds.
std::vector<std::string> Spellings(std::string_view utf8)
{
    std::string le;
    std::string be;
    std::vector<std::string> bytes(1);
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const std::string_view ch = utf8.substr(i, n);
        unsigned code = n == 1 ? lead : lead & (0x7FU >> n);
        for (std::size_t k = 1; k < ch.size(); ++k) {
            code = (code << 6U) | (static_cast<unsigned char>(ch[k]) & 0x3FU);
        }
        le += static_cast<char>(code & 0xFFU);
        le += static_cast<char>(code >> 8U);
        be += static_cast<char>(code >> 8U);
        be += static_cast<char>(code & 0xFFU);
        // U+00A0 is 0xA0 in Latin-1 and Windows' pages, 0xCA in Mac Roman;
        // U+2019 0x92 in Windows', 0xD5 in Mac Roman.
        std::vector<std::string> singles;
        if (code < 0x80) {
            singles = {std::string(ch)};
        } else if (code == 0xA0) {
            singles = {"\xA0", "\xCA"};
        } else if (code == 0x2019) {
            singles = {"\x92", "\xD5"};
        } else if (code == 0x2212) {
            singles = {"\x96"};
        }
        std::vector<std::string> grown;
        for (const std::string& b : bytes) {
            for (const std::string& s : singles) {
                grown.push_back(b + s);
            }
        }
        bytes = grown.size() <= 8 ? grown : std::vector<std::string>(grown.begin(), grown.begin() + 8);
        i += n;
    }
    bytes.emplace_back(utf8);
    bytes.push_back(le);
    bytes.push_back(be);
    return bytes;
}

bool InInput(std::string_view input, std::string_view text)
{
    for (const std::string& spelling : Spellings(text)) {
        if (input.find(spelling) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const Scratch scratch;
    if (size == 0) {
        return 0;
    }
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const csv::Settings settings = SettingsOf(static_cast<unsigned char>(bytes[0]));
    const std::string_view input = bytes.substr(1);
    csv::InputFile in;
    std::string why;
    if (!in.Open(scratch.Hold(input), why)) {
        Fail("cannot open the input: " + why, "");
    }
    csv::Outcome outcome;
    csv::Failure failure;
    if (!csv::Convert(in, settings, outcome, failure)) {
        if (failure.what.empty()) {
            Fail("a refusal that says nothing", "");
        }
        return 0;
    }
    const csv::Mark mark = outcome.mark.value_or(csv::Mark::point);
    static_cast<void>(outcome.values.Each(false, [&](std::string_view digits) {
        std::string written;
        if (!csv::ValueText(digits, mark, written)) {
            Fail("a value kept that does not normalize", digits);
        }
        if (!Finite(written)) {
            Fail("a value written past what a float holds: " + written, digits);
        }
        // A number with an exponent erosodes reads too; the checks below
        // are of the plain ones.
        if (written.find_first_of("eE") != std::string::npos) {
            return true;
        }
        if (!Plain(written)) {
            Fail("a value written that erosodes does not read as a plain number: " + written, digits);
        }
        // A spreadsheet's stored number, which fuzz_workbook checks.
        if (digits.front() == '=') {
            return true;
        }
        // A minus written before a unit (-$3.25) stands apart from the digits.
        const std::string_view text = digits.front() == '-' && !InInput(input, digits) ? digits.substr(1) : digits;
        if (!InInput(input, text)) {
            Fail("a value kept whose text is nowhere in the input", digits);
        }
        const std::string again = Reread(digits, mark);
        if (again.empty() || Canonical(again) != Canonical(written)) {
            Fail("the cell reads as " + again + " in its convention, but " + written + " is written", digits);
        }
        return true;
    }));
    return 0;
}
