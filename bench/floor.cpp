// The floor: the same job and the same bytes as erosodes, with nothing between
// the program and the system but a plain read buffer, std::from_chars and
// std::to_chars, and one write per output line. It trusts its input to be
// plain numbers, so it is a yardstick, not a replacement.
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

#include "first_run.h"

namespace {

class Numbers {
public:
    explicit Numbers(int fd) : fd_(fd) {}

    bool Next(float& v)
    {
        for (;;) {
            while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) {
                ++p_;
            }
            // A number is whole once whitespace follows it, or the file ends.
            const char* q = p_;
            while (q < end_ && *q != ' ' && *q != '\n' && *q != '\r' && *q != '\t') {
                ++q;
            }
            if (q < end_ || (eof_ && q > p_)) {
                const auto r = std::from_chars(p_, q, v);
                p_ = q;
                return r.ec == std::errc();
            }
            if (eof_) {
                return false;
            }
            Refill();
        }
    }

private:
    void Refill()
    {
        const std::size_t keep = static_cast<std::size_t>(end_ - p_);
        std::memmove(buf_, p_, keep);
        p_ = buf_;
        end_ = buf_ + keep;
        const ssize_t n = read(fd_, const_cast<char*>(end_), sizeof buf_ - keep);
        if (n <= 0) {
            eof_ = true;
        } else {
            end_ += n;
        }
    }

    int fd_;
    char buf_[1 << 16];
    const char* p_ = buf_;
    const char* end_ = buf_;
    bool eof_ = false;
};

void Line(const char* s, std::size_t n)
{
    if (write(1, s, n) != static_cast<ssize_t>(n)) {
        _exit(1);
    }
}

void Trace(float e, float a)
{
    char line[40];
    char* p = std::to_chars(line, line + 16, e, std::chars_format::general, 6).ptr;
    *p++ = ',';
    p = std::to_chars(p, p + 16, a, std::chars_format::general, 6).ptr;
    *p++ = '\n';
    Line(line, static_cast<std::size_t>(p - line));
}

}  // namespace

int main()
{
    Line("Hello world!\n", 13);
    const int fd = open("Adat.txt", O_RDONLY);
    if (fd < 0) {
        std::fputs("Hibas fajlnev\n", stderr);
        return 1;
    }
    Numbers in(fd);
    const std::int64_t nap = FirstRun([&in](float& v) { return in.Next(v); }, Trace);
    char out[64];
    char* p = std::to_chars(out, out + 24, nap).ptr;
    const char tail[] = " napig erosodott a kubrav\n";
    std::memcpy(p, tail, sizeof tail - 1);
    Line(out, static_cast<std::size_t>(p - out) + sizeof tail - 1);
    return 0;
}
