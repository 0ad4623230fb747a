// Reading through the system's own calls, read on POSIX and _read on
// Windows, so that the bytes arrive as the file holds them and a failure
// is seen as the system reports it.

#include "Input.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>

#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include "Text.h"
#else
#include <unistd.h>
#endif

namespace csv {

namespace {

#ifdef _WIN32
std::wstring WideName(const std::string& name)
{
    const std::u16string wide = Utf16Of(name);
    return {wide.begin(), wide.end()};
}

Identity IdentityOfDescriptor(int fd)
{
    Identity id;
    BY_HANDLE_FILE_INFORMATION info{};
    // The C library hands the system's handle over as an integer.
    auto* const handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));  // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast,performance-no-int-to-ptr)
    if (handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_DISK &&
        GetFileInformationByHandle(handle, &info) != 0) {
        id = {info.dwVolumeSerialNumber, (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
              true};
    }
    return id;
}
#else
Identity IdentityOfDescriptor(int fd)
{
    struct stat s {};
    if (fstat(fd, &s) != 0) {
        return {};
    }
    return {static_cast<std::uint64_t>(s.st_dev), static_cast<std::uint64_t>(s.st_ino), true};
}
#endif

bool IsFolder(int fd)
{
#ifdef _WIN32
    struct _stat64 s {};
    return _fstat64(fd, &s) == 0 && (s.st_mode & _S_IFMT) == _S_IFDIR;
#else
    struct stat s {};
    return fstat(fd, &s) == 0 && S_ISDIR(s.st_mode);
#endif
}

}  // namespace

std::string SystemError(int error)
{
    return std::strerror(error);
}

InputFile::~InputFile()
{
    if (owned) {
#ifdef _WIN32
        _close(fd);
#else
        close(fd);
#endif
    }
}

bool InputFile::Open(const std::string& name, std::string& why)
{
    if (name == "-") {
        fd = 0;
#ifdef _WIN32
        _setmode(0, _O_BINARY);
#endif
    } else {
#ifdef _WIN32
        fd = _wopen(WideName(name).c_str(), _O_RDONLY | _O_BINARY);  // NOLINT(cppcoreguidelines-pro-type-vararg): no mode, as nothing is made
        if (fd < 0 && errno == EACCES && GetFileAttributesW(WideName(name).c_str()) != INVALID_FILE_ATTRIBUTES &&
            (GetFileAttributesW(WideName(name).c_str()) & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            errno = EISDIR;
        }
#else
        do {
            fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);  // NOLINT(cppcoreguidelines-pro-type-vararg): no mode, as nothing is made
        } while (fd < 0 && errno == EINTR);
#endif
        if (fd < 0) {
            why = SystemError(errno);
            return false;
        }
        owned = true;
    }
    if (IsFolder(fd)) {
        why = SystemError(EISDIR);
        return false;
    }
    id = IdentityOfDescriptor(fd);
    return true;
}

bool InputFile::Read(char* to, std::size_t size, std::size_t& got, std::string& why) const
{
    for (;;) {
#ifdef _WIN32
        const int n = _read(fd, to, static_cast<unsigned>(size));
#else
        const ssize_t n = read(fd, to, size);
#endif
        if (n >= 0) {
            got = static_cast<std::size_t>(n);
            return true;
        }
        if (errno != EINTR) {
            why = SystemError(errno);
            return false;
        }
    }
}

}  // namespace csv
