// Preloaded into erosodes-csv: raises the signal SIGNAL names (SIGINT by
// default) at the moment AT names, as Ctrl-C or kill would arrive then:
// "write", the first write into a file whose name ends in .part (the
// default); "fsync", as that file is flushed to the disk; "rename", just
// after it is renamed over the old one.
#include <dlfcn.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool At(const char* moment)
{
    const char* at = std::getenv("AT");
    return std::strcmp(at != nullptr ? at : "write", moment) == 0;
}

bool Part(const char* name, std::size_t n)
{
    return n > 5 && std::strncmp(name + n - 5, ".part", 5) == 0;
}

bool PartFile(int fd)
{
    char target[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    return n > 0 && Part(target, static_cast<std::size_t>(n));
}

void Raise()
{
    static bool raised = false;
    if (!raised) {
        raised = true;
        const char* name = std::getenv("SIGNAL");
        raise(name != nullptr && std::strcmp(name, "TERM") == 0 ? SIGTERM : SIGINT);
    }
}

template <typename F>
F Real(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" ssize_t write(int fd, const void* buf, size_t count)
{
    static const auto real = Real<ssize_t (*)(int, const void*, size_t)>("write");
    if (At("write") && PartFile(fd)) {
        Raise();
    }
    return real(fd, buf, count);
}

extern "C" int fsync(int fd)
{
    static const auto real = Real<int (*)(int)>("fsync");
    if (At("fsync") && PartFile(fd)) {
        Raise();
    }
    return real(fd);
}

extern "C" int rename(const char* from, const char* to)
{
    static const auto real = Real<int (*)(const char*, const char*)>("rename");
    const int done = real(from, to);
    if (At("rename") && Part(from, std::strlen(from))) {
        Raise();
    }
    return done;
}
