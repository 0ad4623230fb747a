// The write-only limit: replays a finished output, given as the file named on
// the command line, with one write per line, reading and formatting nothing.
// No program that writes those lines one write at a time can be faster.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2) {
        return 2;
    }
    const int fd = open(argv[1], O_RDONLY);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0) {
        return 1;
    }
    std::vector<char> text(static_cast<std::size_t>(st.st_size));
    std::size_t have = 0;
    while (have < text.size()) {
        const ssize_t n = read(fd, text.data() + have, text.size() - have);
        if (n <= 0) {
            return 1;
        }
        have += static_cast<std::size_t>(n);
    }
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        const char* stop = nl != nullptr ? nl + 1 : end;
        const auto n = static_cast<std::size_t>(stop - p);
        if (write(1, p, n) != static_cast<ssize_t>(n)) {
            return 1;
        }
        p = stop;
    }
    return 0;
}
