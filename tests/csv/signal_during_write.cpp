// Preloaded into erosodes-csv: the first write into a file whose name ends
// in .part raises the signal SIGNAL names (SIGINT by default), as Ctrl-C or
// kill would arrive while the new file is written.
#include <dlfcn.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" ssize_t write(int fd, const void* buf, size_t count)
{
    using Write = ssize_t (*)(int, const void*, size_t);
    static const auto real = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "write"));
    static bool raised = false;
    char target[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    if (!raised && n > 5 && std::strncmp(target + n - 5, ".part", 5) == 0) {
        raised = true;
        const char* name = std::getenv("SIGNAL");
        raise(name != nullptr && std::strcmp(name, "TERM") == 0 ? SIGTERM : SIGINT);
    }
    return real(fd, buf, count);
}
