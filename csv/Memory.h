#pragma once

// The memory a run may keep: half of what it can have, the least of the
// machine's memory and the limits set on the process, so that a file too
// large for them ends with a message before the system stops the run.
// MemoryPosix.cpp and MemoryWindows.cpp ask the system.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace csv {

// Half the least of the physical memory, the control group's limit, and
// the limits of address space and data (POSIX), or the job object's
// limits (Windows).
std::size_t MemoryLimit();

#ifndef _WIN32
// The files that hold the memory limits of the control group a process is
// in and of the groups above it, from its /proc/self/cgroup and
// /proc/self/mountinfo: memory.max where the unified hierarchy (v2) is
// mounted, memory.limit_in_bytes where v1's memory controller is.
std::vector<std::string> GroupLimitFiles(std::string_view cgroups, std::string_view mounts);
// A limit file's bytes; none for "max" or what is not a number.
std::optional<std::uint64_t> GroupLimit(std::string_view text);
#endif

}  // namespace csv
