// The memory a run may keep, on Windows: the machine's, the address space
// a 32-bit program has, and the job object's limits where the process runs
// in one (a service, a container).

#include <algorithm>
#include <cstdint>

#include <windows.h>

#include "Memory.h"

namespace csv {

std::size_t MemoryLimit()
{
    std::uint64_t least = std::uint64_t{2} << 30;
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (GlobalMemoryStatusEx(&status) != 0) {
        least = std::min<std::uint64_t>(status.ullTotalPhys, status.ullTotalVirtual);
    }
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION job{};
    if (QueryInformationJobObject(nullptr, JobObjectExtendedLimitInformation, &job, sizeof job, nullptr) != 0) {
        if ((job.BasicLimitInformation.LimitFlags & JOB_OBJECT_LIMIT_PROCESS_MEMORY) != 0) {
            least = std::min<std::uint64_t>(least, job.ProcessMemoryLimit);
        }
        if ((job.BasicLimitInformation.LimitFlags & JOB_OBJECT_LIMIT_JOB_MEMORY) != 0) {
            least = std::min<std::uint64_t>(least, job.JobMemoryLimit);
        }
    }
    return static_cast<std::size_t>(std::min<std::uint64_t>(least / 2, SIZE_MAX));
}

}  // namespace csv
