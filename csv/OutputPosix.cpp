// The output on POSIX. The signals that end a run (SIGINT, SIGTERM,
// SIGHUP) are held back while the new file exists, and looked for between
// blocks: one that comes removes the file, and is let through once it is
// gone, so that the run ends by it as it would have.

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "OutputSystem.h"

namespace csv {

struct OutputSystem {
    enum class Kind { standard, into, replace, create };

    Kind kind = Kind::standard;
    std::string name;
    std::string target;  // the file replaced or made, links followed
    std::string temp;    // the new file, while it is not the output
    int fd = -1;
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    nlink_t links = 1;
    sigset_t old{};
    bool blocked = false;
    std::size_t since = 0;  // bytes written since signals were looked for
};

namespace {

std::string Folder(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file that path leads to through links, whether it is there or not;
// false, with errno's reason, where a link cannot be read.
bool FollowLinks(std::string& path, int& error)
{
    constexpr int most = 40;
    for (int hops = 0; hops < most; ++hops) {
        struct stat s {};
        if (lstat(path.c_str(), &s) != 0 || !S_ISLNK(s.st_mode)) {
            return true;
        }
        std::string link(static_cast<std::size_t>(s.st_size > 0 ? s.st_size : 4096) + 1, '\0');
        const ssize_t n = readlink(path.c_str(), link.data(), link.size());
        if (n < 0) {
            error = errno;
            return false;
        }
        link.resize(static_cast<std::size_t>(n));
        if (link.front() == '/') {
            path = link;
        } else {
            path = Folder(path);
            path += '/';
            path += link;
        }
    }
    error = ELOOP;
    return false;
}

bool WritableFolder(const std::string& folder, std::string& why)
{
    struct stat s {};
    if (stat(folder.c_str(), &s) != 0) {
        why = errno == ENOENT ? "its folder " + folder + " does not exist" : SystemError(errno);
        return false;
    }
    if (!S_ISDIR(s.st_mode)) {
        why = "its folder " + folder + " is not a folder";
        return false;
    }
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
        why = SystemError(errno) + " in its folder " + folder;
        return false;
    }
    return true;
}

bool SignalPending()
{
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    return sigismember(&pending, SIGINT) == 1 || sigismember(&pending, SIGTERM) == 1 ||
           sigismember(&pending, SIGHUP) == 1;
}

// A name for the new file that no other run picks at the same time.
std::string TempName(const std::string& target, unsigned attempt)
{
    const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    const std::uint64_t n = (now ^ (static_cast<std::uint64_t>(getpid()) << 20) ^ attempt) % 1000000000;
    return target + "." + std::to_string(n) + ".part";
}

bool MakeTemp(OutputSystem& s, std::string& why)
{
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGINT);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGHUP);
    sigprocmask(SIG_BLOCK, &ending, &s.old);
    s.blocked = true;
    constexpr unsigned attempts = 100;
    for (unsigned attempt = 0; attempt < attempts; ++attempt) {
        const std::string name = TempName(s.target, attempt);
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): the mode of the file made
        s.fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
        if (s.fd >= 0) {
            s.temp = name;
            break;
        }
        if (errno != EEXIST && errno != EINTR) {
            why = SystemError(errno);
            return false;
        }
    }
    if (s.fd < 0) {
        why = "no free name for the new file beside it";
        return false;
    }
    if (s.kind == OutputSystem::Kind::create) {
        const mode_t mask = umask(0);
        umask(mask);
        s.mode = static_cast<mode_t>(0666 & ~mask);
    } else if (fchown(s.fd, s.owner, s.group) != 0) {
        // Another's file: its group at least, where the user is in it;
        // where not even that may be set, the file becomes the user's.
        if (fchown(s.fd, static_cast<uid_t>(-1), s.group) != 0) {
            s.mode &= static_cast<mode_t>(~(S_ISUID | S_ISGID));
        }
    }
    if (fchmod(s.fd, s.mode) != 0) {
        why = SystemError(errno);
        return false;
    }
    return true;
}

}  // namespace

Output::Output() : system(std::make_unique<OutputSystem>()) {}

// Removes the new file where it was not made the output, closes what is
// open and lets held signals through.
Output::~Output()
{
    OutputSystem& s = *system;
    if (s.fd > 1) {
        close(s.fd);
    }
    if (!s.temp.empty()) {
        unlink(s.temp.c_str());
    }
    if (s.blocked) {
        sigprocmask(SIG_SETMASK, &s.old, nullptr);
    }
}

bool Prepare(OutputSystem& s, const std::string& name, const Identity& input, std::string& why)
{
    s.name = name;
    if (name == "-") {
        s.kind = OutputSystem::Kind::standard;
        return true;
    }
    struct stat st {};
    if (stat(name.c_str(), &st) == 0) {
        struct stat out {};
        if (SameFile(input, {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino), true})) {
            why = "it is the input file, which it would overwrite: give another --output";
            return false;
        }
        if (fstat(1, &out) == 0 && out.st_dev == st.st_dev && out.st_ino == st.st_ino) {
            // /dev/stdout, or the file standard output goes to.
            s.kind = OutputSystem::Kind::standard;
            return true;
        }
        if (S_ISDIR(st.st_mode)) {
            why = SystemError(EISDIR);
            return false;
        }
        if (S_ISBLK(st.st_mode)) {
            why = "it is a block device, which this program does not write";
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            s.kind = OutputSystem::Kind::into;
            s.target = name;
            return true;
        }
        s.target = name;
        int error = 0;
        if (!FollowLinks(s.target, error)) {
            why = SystemError(error);
            return false;
        }
        if (access(s.target.c_str(), W_OK) != 0) {
            why = SystemError(errno);
            return false;
        }
        s.kind = OutputSystem::Kind::replace;
        s.mode = st.st_mode & 07777;
        s.owner = st.st_uid;
        s.group = st.st_gid;
        s.links = st.st_nlink;
        return WritableFolder(Folder(s.target), why);
    }
    if (errno != ENOENT) {
        why = SystemError(errno);
        return false;
    }
    // Not there, or a link to nothing: its target is made.
    s.target = name;
    int error = 0;
    if (!FollowLinks(s.target, error)) {
        why = SystemError(error);
        return false;
    }
    s.kind = OutputSystem::Kind::create;
    return WritableFolder(Folder(s.target), why);
}

bool Begin(OutputSystem& s, std::string& why)
{
    switch (s.kind) {
    case OutputSystem::Kind::standard:
        s.fd = 1;
        return true;
    case OutputSystem::Kind::into:
        do {
            s.fd = open(s.target.c_str(), O_WRONLY | O_CLOEXEC);  // NOLINT(cppcoreguidelines-pro-type-vararg): no mode, as nothing is made
        } while (s.fd < 0 && errno == EINTR);
        if (s.fd < 0) {
            why = SystemError(errno);
            return false;
        }
        return true;
    default:
        return MakeTemp(s, why);
    }
}

bool Put(OutputSystem& s, std::string_view bytes, std::string& why)
{
    while (!bytes.empty()) {
        const ssize_t n = write(s.fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            why = SystemError(n < 0 ? errno : EIO);
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
        s.since += static_cast<std::size_t>(n);
    }
    constexpr std::size_t look = std::size_t{1} << 20;
    if (s.blocked && s.since >= look) {
        s.since = 0;
        if (SignalPending()) {
            why = "interrupted";
            return false;
        }
    }
    return true;
}

bool Commit(OutputSystem& s, std::string& why)
{
    if (s.kind == OutputSystem::Kind::standard) {
        return true;
    }
    if (s.kind == OutputSystem::Kind::into) {
        const int fd = s.fd;
        s.fd = -1;
        if (close(fd) != 0) {
            why = SystemError(errno);
            return false;
        }
        return true;
    }
    if (SignalPending()) {
        why = "interrupted";
        return false;
    }
    // A file system that cannot flush (EINVAL) has nothing to flush to.
    if (fsync(s.fd) != 0 && errno != EINVAL) {
        why = SystemError(errno);
        return false;
    }
    const int fd = s.fd;
    s.fd = -1;
    if (close(fd) != 0) {
        why = SystemError(errno);
        return false;
    }
    if (rename(s.temp.c_str(), s.target.c_str()) != 0) {
        why = SystemError(errno);
        return false;
    }
    s.temp.clear();
    // The rename itself on the disk.
    const int folder = open(Folder(s.target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);  // NOLINT(cppcoreguidelines-pro-type-vararg): no mode, as nothing is made
    if (folder >= 0) {
        static_cast<void>(fsync(folder));
        close(folder);
    }
    return true;
}

std::size_t OtherLinks(const OutputSystem& s)
{
    return s.kind == OutputSystem::Kind::replace && s.links > 1 ? static_cast<std::size_t>(s.links - 1) : 0;
}

bool Into(const OutputSystem& s)
{
    return s.kind == OutputSystem::Kind::into || s.kind == OutputSystem::Kind::standard;
}

}  // namespace csv
