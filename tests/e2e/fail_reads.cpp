// Preloaded into the program to make the system fail a read of the data file
// part way: every read of Adat.txt after the first gives EIO.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

extern "C" ssize_t read(int fd, void* buf, size_t count)
{
    using Read = ssize_t (*)(int, void*, size_t);
    static const auto real = reinterpret_cast<Read>(dlsym(RTLD_NEXT, "read"));
    char target[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    if (n > 0) {
        target[n] = '\0';
        const char* slash = std::strrchr(target, '/');
        if (slash != nullptr && std::strcmp(slash, "/Adat.txt") == 0 && lseek(fd, 0, SEEK_CUR) > 0) {
            errno = EIO;
            return -1;
        }
    }
    return real(fd, buf, count);
}
