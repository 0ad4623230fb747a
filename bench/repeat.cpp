// Runs a program many times and prints the mean wall, user and system time of
// one run, in milliseconds, and the largest peak memory of any run, in KiB:
//
//   repeat RUNS DIR OUT PROGRAM [ARGS...]
//
// Each run starts in DIR with standard output going to the file OUT, made
// anew. Exits 1 if a run does not end with status 0.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: repeat RUNS DIR OUT PROGRAM [ARGS...]\n");
        return 2;
    }
    const long runs = std::strtol(argv[1], nullptr, 10);
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < runs; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            const int fd = open(argv[3], O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0 || dup2(fd, 1) < 0 || chdir(argv[2]) != 0) {
                _exit(127);
            }
            close(fd);
            execv(argv[4], argv + 4);
            _exit(127);
        }
        int status = 0;
        if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "repeat: %s failed\n", argv[4]);
            return 1;
        }
    }
    const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    rusage ru{};
    getrusage(RUSAGE_CHILDREN, &ru);
    const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
    std::printf("%.4f %.4f %.4f %ld\n", wall / static_cast<double>(runs), ms(ru.ru_utime) / static_cast<double>(runs),
                ms(ru.ru_stime) / static_cast<double>(runs), ru.ru_maxrss);
    return 0;
}
