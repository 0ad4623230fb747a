// The output on POSIX. The signals that end a run (SIGINT, SIGTERM,
// SIGHUP) are held back while the new file exists, and looked for between
// blocks and last just before the rename: one that comes before removes the
// file, and is let through once it is gone, so that the run ends by it as it
// would have; one that comes after finds the run done, and is dropped.
// SIGXFSZ is ignored, so that a limit on file size fails the write (EFBIG)
// and the new file is removed as on any failure.

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/xattr.h>
#endif

#include <algorithm>
#include <array>
#include <memory>

#include "Console.h"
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
    bool done = false;  // the new file is the output
    struct sigaction fileSize {};
    bool fileSizeHeld = false;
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

Identity IdOf(const struct stat& s)
{
    return {static_cast<std::uint64_t>(s.st_dev), static_cast<std::uint64_t>(s.st_ino), true};
}

// Why standard output cannot take the values, or "" where it can. A closed
// one is found so too where the input, opened after, took its number.
std::string StandardOutputFault(const Identity& input)
{
    const int flags = fcntl(1, F_GETFL);  // NOLINT(cppcoreguidelines-pro-type-vararg): no third argument
    if (flags < 0) {
        return "standard output is closed";
    }
    struct stat out {};
    const bool known = fstat(1, &out) == 0;
    if ((flags & O_ACCMODE) == O_RDONLY) {
        const bool taken = known && SameFile(input, IdOf(out));
        return taken ? "standard output is closed" : "standard output is open for reading only";
    }
    // Appended to a file that holds values already (>> Adat.txt), the new
    // ones would follow the old, which no reader of the file could tell.
    if (known && S_ISREG(out.st_mode) && out.st_size > 0 && (flags & O_APPEND) != 0) {
        return "standard output is appended to a file that holds " + std::to_string(out.st_size) +
               " bytes already, which the values would follow: write it with > or --output, or through a pipe "
               "(| cat >>) to add to it on purpose";
    }
    return "";
}

constexpr std::array<int, 3> endingSignals = {SIGINT, SIGTERM, SIGHUP};

bool SignalPending()
{
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    return std::any_of(endingSignals.begin(), endingSignals.end(),
                       [&](int signal) { return sigismember(&pending, signal) == 1; });
}

// Drops the ending signals that came once the run was done: a signal
// ignored while it is pending is discarded.
void DropPending()
{
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    for (const int signal : endingSignals) {
        if (sigismember(&pending, signal) == 1) {
            struct sigaction ignore {};
            struct sigaction before {};
            ignore.sa_handler = SIG_IGN;  // NOLINT(cppcoreguidelines-pro-type-union-access): the handler's field
            sigaction(signal, &ignore, &before);
            sigaction(signal, &before, nullptr);
        }
    }
}

// A name for the new file that no other run picks at the same time, its
// own name cut where the two together would be longer than the folder's
// names may be (at a character's start, as the name is UTF-8 most often).
std::string TempName(const std::string& target, unsigned attempt)
{
    const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    const std::uint64_t n = (now ^ (static_cast<std::uint64_t>(getpid()) << 20) ^ attempt) % 1000000000;
    const std::string suffix = "." + std::to_string(n) + ".part";
    const std::size_t slash = target.rfind('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    const long most = pathconf(Folder(target).c_str(), _PC_NAME_MAX);
    std::string name = target;
    if (most > 0 && name.size() - start + suffix.size() > static_cast<std::size_t>(most)) {
        const auto room = static_cast<std::size_t>(most);
        std::size_t cut = start + (room > suffix.size() ? room - suffix.size() : 1);
        while (cut > start && (static_cast<unsigned char>(name[cut]) & 0xC0U) == 0x80U) {
            --cut;
        }
        name.resize(cut);
    }
    return name + suffix;
}

// The group's bits of a POSIX ACL's extended attribute (a version, then
// entries of a tag, the bits and an id, little-endian): the owning group's
// entry within the mask, for a mode that grants the group no more than the
// ACL did; none where the ACL could not be read.
mode_t AclGroupBits(std::string_view acl)
{
    constexpr std::size_t header = 4;
    constexpr std::size_t entry = 8;
    constexpr unsigned groupTag = 0x04;
    constexpr unsigned maskTag = 0x10;
    unsigned group = 0;
    unsigned mask = 7;
    for (std::size_t at = header; at + entry <= acl.size(); at += entry) {
        const auto byte = [&](std::size_t k) { return static_cast<unsigned>(static_cast<unsigned char>(acl[at + k])); };
        const unsigned tag = byte(0) | (byte(1) << 8U);
        const unsigned bits = byte(2) & 7U;
        if (tag == groupTag) {
            group = bits;
        } else if (tag == maskTag) {
            mask = bits;
        }
    }
    return static_cast<mode_t>((group & mask) << 3U);
}

#ifdef __linux__
// An extended attribute's value, or its names' list; false, with errno,
// where it cannot be read.
template <typename Get>
bool ReadAll(std::string& into, Get get)
{
    for (int tries = 0; tries < 4; ++tries) {
        const ssize_t size = get(nullptr, 0);
        if (size < 0) {
            return false;
        }
        into.resize(static_cast<std::size_t>(size));
        const ssize_t n = get(into.data(), into.size());
        if (n >= 0) {
            into.resize(static_cast<std::size_t>(n));
            return true;
        }
        if (errno != ERANGE) {
            return false;
        }
    }
    return false;
}
#endif

// The old file's extended attributes on the new one, its ACL among them as
// a whole (system.posix_acl_access: the mask stays the mask), and no ACL
// where it had none, though the folder's default gave the new file one.
// The user's attributes and the ACL that cannot be kept are named in lost;
// the others (security.*, trusted.*) only some may read or set, and they
// are passed over quietly, as cp -a does. Where the ACL is not kept, the
// group's bits of the mode are narrowed to what it granted the group.
void KeepAttributes(OutputSystem& s, std::string& lost, int& error)
{
#ifdef __linux__
    const std::string acl = "system.posix_acl_access";
    const auto say = [&](std::string_view what, int cause) {
        lost += lost.empty() ? "" : ", ";
        lost += what;
        error = error == 0 ? cause : error;
    };
    std::string names;
    if (!ReadAll(names, [&](char* to, std::size_t size) { return llistxattr(s.target.c_str(), to, size); })) {
        if (errno != ENOTSUP) {
            say("extended attributes", errno);
        }
        return;
    }
    bool hadAcl = false;
    for (std::string_view list = names; !list.empty();) {
        const std::string name(list.substr(0, list.find('\0')));
        list.remove_prefix(std::min(name.size() + 1, list.size()));
        const bool isAcl = name == acl;
        const bool told = isAcl || name.rfind("user.", 0) == 0;
        hadAcl = hadAcl || isAcl;
        std::string value;
        const bool ok =
            ReadAll(value, [&](char* to, std::size_t size) { return lgetxattr(s.target.c_str(), name.c_str(), to, size); }) &&
            fsetxattr(s.fd, name.c_str(), value.data(), value.size(), 0) == 0;
        if (!ok && isAcl) {
            s.mode = static_cast<mode_t>((s.mode & ~static_cast<mode_t>(S_IRWXG)) | (s.mode & AclGroupBits(value)));
            say("ACL", errno);
        } else if (!ok && told) {
            say(name, errno);
        }
    }
    if (!hadAcl) {
        static_cast<void>(fremovexattr(s.fd, acl.c_str()));
    }
#else
    static_cast<void>(s);
    static_cast<void>(lost);
    static_cast<void>(error);
#endif
}

// What the old file had, on the new one before it takes its place: the
// owner and group where they may be set, the extended attributes, then the
// mode. Written so late, as a write takes a set-user-ID bit and file
// capabilities away; until then the file is the user's alone.
bool Keep(OutputSystem& s, std::string& lost, int& error, std::string& why)
{
    if (fchown(s.fd, s.owner, s.group) != 0) {
        // Another's file: its group at least, where the user is in it;
        // where not even that may be set, the file becomes the user's.
        if (fchown(s.fd, static_cast<uid_t>(-1), s.group) != 0) {
            s.mode &= static_cast<mode_t>(~(S_ISUID | S_ISGID));
        }
    }
    KeepAttributes(s, lost, error);
    if (fchmod(s.fd, s.mode) != 0) {
        why = SystemError(errno);
        return false;
    }
    return true;
}

bool MakeTemp(OutputSystem& s, std::string& why)
{
    sigset_t ending;
    sigemptyset(&ending);
    for (const int signal : endingSignals) {
        sigaddset(&ending, signal);
    }
    sigprocmask(SIG_BLOCK, &ending, &s.old);
    s.blocked = true;
    // A file made anew gets what the system gives any (the umask, or the
    // folder's default ACL); one that replaces another, nothing for others
    // until it has the old one's.
    const mode_t mode = s.kind == OutputSystem::Kind::create ? 0666 : S_IRUSR | S_IWUSR;
    constexpr unsigned attempts = 100;
    for (unsigned attempt = 0; attempt < attempts; ++attempt) {
        const std::string name = TempName(s.target, attempt);
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): the mode of the file made
        s.fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (s.fd >= 0) {
            s.temp = name;
            return true;
        }
        if (errno != EEXIST && errno != EINTR) {
            why = SystemError(errno);
            return false;
        }
    }
    why = "no free name for the new file beside it";
    return false;
}

// A regular file at s.name, st its status, to be replaced.
bool PrepareReplace(OutputSystem& s, const struct stat& st, std::string& why)
{
    s.target = s.name;
    int error = 0;
    if (!FollowLinks(s.target, error)) {
        why = SystemError(error);
        return false;
    }
    // Root may write any file; one that grants no one the right to is
    // refused all the same, as users' runs refuse it.
    if (geteuid() == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        why = "Permission denied: the file is read-only";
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

}  // namespace

Output::Output() : system(std::make_unique<OutputSystem>()) {}

// Removes the new file where it was not made the output, closes what is
// open and lets held signals through, but those that came once the run
// was done.
Output::~Output()
{
    OutputSystem& s = *system;
    if (s.fd >= 0 && s.kind != OutputSystem::Kind::standard) {
        close(s.fd);
    }
    if (!s.temp.empty()) {
        unlink(s.temp.c_str());
    }
    if (s.fileSizeHeld) {
        sigaction(SIGXFSZ, &s.fileSize, nullptr);
    }
    if (s.blocked) {
        if (s.done) {
            DropPending();
        }
        sigprocmask(SIG_SETMASK, &s.old, nullptr);
    }
}

bool Prepare(OutputSystem& s, const std::string& name, const Identity& input, std::string& why)
{
    s.name = name;
    if (name == "-") {
        s.kind = OutputSystem::Kind::standard;
        why = StandardOutputFault(input);
        return why.empty();
    }
    struct stat st {};
    if (stat(name.c_str(), &st) == 0) {
        // /dev/stdout, or the file standard output goes to; looked at
        // first, as a closed one's number may be the input's.
        struct stat out {};
        const bool standard = fstat(1, &out) == 0 && out.st_dev == st.st_dev && out.st_ino == st.st_ino;
        why = standard ? StandardOutputFault(input) : "";
        if (!why.empty()) {
            return false;
        }
        if (SameFile(input, IdOf(st))) {
            why = "it is the input file, which it would overwrite: give another --output";
            return false;
        }
        if (standard) {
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
        return PrepareReplace(s, st, why);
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
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;  // NOLINT(cppcoreguidelines-pro-type-union-access): the handler's field
    s.fileSizeHeld = sigaction(SIGXFSZ, &ignore, &s.fileSize) == 0;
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
    std::string lost;
    int error = 0;
    if (s.kind == OutputSystem::Kind::replace && !Keep(s, lost, error, why)) {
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
    // The last moment a signal leaves the old file; one after finds the run done.
    if (SignalPending()) {
        why = "interrupted";
        return false;
    }
    if (rename(s.temp.c_str(), s.target.c_str()) != 0) {
        why = SystemError(errno);
        return false;
    }
    s.temp.clear();
    s.done = true;
    // The rename itself on the disk.
    const int folder = open(Folder(s.target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);  // NOLINT(cppcoreguidelines-pro-type-vararg): no mode, as nothing is made
    if (folder >= 0) {
        static_cast<void>(fsync(folder));
        close(folder);
    }
    if (!lost.empty()) {
        ErrorLine("erosodes-csv: " + s.name + ": replaced without its " + lost + " (" + SystemError(error) + ")");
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
