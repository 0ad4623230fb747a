// An exponent of any length reads as `>>` reads it: "1", ten billion zeros and
// "e-10000000000" is 1, the zeros and the exponent cancelling. The text is
// made as it is read, from a buffer of zeros, so it takes no memory; reading
// it takes some seconds, so it runs beside the check of every float.
#include <array>
#include <cstdint>
#include <cstdio>
#include <ios>
#include <streambuf>
#include <string_view>

#include "FloatText.h"

namespace {

class OneZerosExponent : public std::streambuf {
public:
    OneZerosExponent(std::uint64_t zeros, std::string_view exponent) : zerosLeft(zeros), tail(exponent)
    {
        zeroBuf.fill('0');
        head = '1';
        setg(&head, &head, &head + 1);
    }

protected:
    int_type underflow() override
    {
        if (zerosLeft > 0) {
            const std::uint64_t n = zerosLeft < zeroBuf.size() ? zerosLeft : zeroBuf.size();
            zerosLeft -= n;
            setg(zeroBuf.data(), zeroBuf.data(), zeroBuf.data() + n);
            return traits_type::to_int_type('0');
        }
        if (!tailGiven) {
            tailGiven = true;
            char* p = const_cast<char*>(tail.data());
            setg(p, p, p + tail.size());
            return traits_type::to_int_type(*p);
        }
        return traits_type::eof();
    }

private:
    std::uint64_t zerosLeft;
    std::string_view tail;
    bool tailGiven = false;
    char head;
    std::array<char, 65536> zeroBuf;
};

}  // namespace

int main()
{
    OneZerosExponent in(10'000'000'000, "e-10000000000");
    float v = 0;
    const std::ios_base::iostate st = Scan(in, v);
    const bool ok = v == 1 && st == std::ios::eofbit;
    std::printf("\"1\", 10^10 zeros, \"e-10000000000\": read as %g with state %d, expected 1 with state %d: %s\n",
                static_cast<double>(v), static_cast<int>(st), static_cast<int>(std::ios::eofbit), ok ? "ok" : "wrong");
    return ok ? 0 : 1;
}
