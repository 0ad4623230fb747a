// The memory a run may keep, on POSIX: the machine's, the control group's
// (a container's, a service's), and the process's own limits (ulimit -v,
// ulimit -d).

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <initializer_list>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "Memory.h"

namespace csv {

namespace {

// A small file's text, as the kernel gives its /proc and /sys files; none
// where it cannot be read.
std::optional<std::string> Text(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);  // NOLINT(cppcoreguidelines-pro-type-vararg): no mode, as nothing is made
    if (fd < 0) {
        return std::nullopt;
    }
    std::string text;
    constexpr std::size_t most = std::size_t{1} << 20;
    std::string piece(4096, '\0');
    ssize_t n = 0;
    while (text.size() < most && ((n = read(fd, piece.data(), piece.size())) > 0 || (n < 0 && errno == EINTR))) {
        text.append(piece.data(), n > 0 ? static_cast<std::size_t>(n) : 0);
    }
    close(fd);
    if (n < 0) {
        return std::nullopt;
    }
    return text;
}

// The words of a line, split at spaces.
std::vector<std::string_view> Words(std::string_view line)
{
    std::vector<std::string_view> words;
    while (!line.empty()) {
        const std::size_t end = line.find(' ');
        if (end > 0) {
            words.push_back(line.substr(0, end));
        }
        line.remove_prefix(end == std::string_view::npos ? line.size() : end + 1);
    }
    return words;
}

// A path of mountinfo, whose spaces, tabs, newlines and backslashes are
// written as octal escapes (\040).
std::string Unescaped(std::string_view field)
{
    std::string path;
    for (std::size_t k = 0; k < field.size(); ++k) {
        const auto octal = [&](std::size_t at) { return at < field.size() && field[at] >= '0' && field[at] <= '7'; };
        if (field[k] == '\\' && octal(k + 1) && octal(k + 2) && octal(k + 3)) {
            path += static_cast<char>(((field[k + 1] - '0') << 6) | ((field[k + 2] - '0') << 3) | (field[k + 3] - '0'));
            k += 3;
        } else {
            path += field[k];
        }
    }
    return path;
}

// Whether a comma-separated list holds the word.
bool Lists(std::string_view list, std::string_view word)
{
    while (true) {
        const std::size_t end = list.find(',');
        if (list.substr(0, end) == word) {
            return true;
        }
        if (end == std::string_view::npos) {
            return false;
        }
        list.remove_prefix(end + 1);
    }
}

// The process's group in the hierarchy of /proc/self/cgroup's line whose
// controllers are the ones given ("" for v2's, which names none).
std::optional<std::string> GroupOf(std::string_view cgroups, bool unified)
{
    while (!cgroups.empty()) {
        const std::size_t end = cgroups.find('\n');
        const std::string_view line = cgroups.substr(0, end);
        cgroups.remove_prefix(end == std::string_view::npos ? cgroups.size() : end + 1);
        const std::size_t first = line.find(':');
        const std::size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
        if (second == std::string_view::npos) {
            continue;
        }
        const std::string_view controllers = line.substr(first + 1, second - first - 1);
        if (unified ? line.substr(0, first) == "0" && controllers.empty() : Lists(controllers, "memory")) {
            return std::string(line.substr(second + 1));
        }
    }
    return std::nullopt;
}

// The file name in the group below the mount point and in each above it,
// up to the mount point's own.
void AddUpward(std::vector<std::string>& files, const std::string& point, std::string below, const char* name)
{
    while (true) {
        while (!below.empty() && below.back() == '/') {
            below.pop_back();
        }
        files.push_back(point + below + name);
        if (below.empty()) {
            return;
        }
        const std::size_t slash = below.rfind('/');
        below.resize(slash == std::string::npos ? 0 : slash);
    }
}

}  // namespace

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the two files' texts, each read once by MemoryLimit
std::vector<std::string> GroupLimitFiles(std::string_view cgroups, std::string_view mounts)
{
    std::vector<std::string> files;
    while (!mounts.empty()) {
        const std::size_t end = mounts.find('\n');
        const std::vector<std::string_view> w = Words(mounts.substr(0, end));
        mounts.remove_prefix(end == std::string_view::npos ? mounts.size() : end + 1);
        // ID PARENT MAJOR:MINOR ROOT MOUNT-POINT OPTIONS [OPTIONAL...] - TYPE SOURCE SUPER-OPTIONS
        const auto dash = std::find(w.begin(), w.end(), "-");
        if (w.size() < 5 || w.end() - dash < 4) {
            continue;
        }
        const std::string_view type = dash[1];
        const bool unified = type == "cgroup2";
        if (!unified && !(type == "cgroup" && Lists(dash[3], "memory"))) {
            continue;
        }
        const std::optional<std::string> group = GroupOf(cgroups, unified);
        const std::string root = Unescaped(w[3]);
        const std::string point = Unescaped(w[4]);
        // A group outside what is mounted (another namespace's) has no files here.
        const bool within = group && (root == "/" || *group == root || group->rfind(root + "/", 0) == 0);
        if (!within) {
            continue;
        }
        AddUpward(files, point, root == "/" ? *group : group->substr(root.size()),
                  unified ? "/memory.max" : "/memory.limit_in_bytes");
    }
    return files;
}

std::optional<std::uint64_t> GroupLimit(std::string_view text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.remove_suffix(1);
    }
    if (text.empty() || text.size() > 20) {
        return std::nullopt;
    }
    std::uint64_t bytes = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;  // "max", no limit
        }
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (bytes > (UINT64_MAX - digit) / 10) {
            return std::nullopt;
        }
        bytes = bytes * 10 + digit;
    }
    return bytes;
}

std::size_t MemoryLimit()
{
    std::uint64_t least = std::uint64_t{2} << 30;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long size = sysconf(_SC_PAGE_SIZE);
    if (pages > 0 && size > 0) {
        least = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(size);
    }
    for (const int resource : {RLIMIT_AS, RLIMIT_DATA}) {
        rlimit limit{};
        if (getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
            least = std::min<std::uint64_t>(least, limit.rlim_cur);
        }
    }
    const std::optional<std::string> cgroups = Text("/proc/self/cgroup");
    const std::optional<std::string> mounts = Text("/proc/self/mountinfo");
    if (cgroups && mounts) {
        for (const std::string& file : GroupLimitFiles(*cgroups, *mounts)) {
            const std::optional<std::string> text = Text(file);
            const std::optional<std::uint64_t> bytes = text ? GroupLimit(*text) : std::nullopt;
            if (bytes) {
                least = std::min(least, *bytes);
            }
        }
    }
    return static_cast<std::size_t>(std::min<std::uint64_t>(least / 2, SIZE_MAX));
}

}  // namespace csv
