// Reading through the system's own calls, read on POSIX and _read on
// Windows, so that the bytes arrive as the file holds them and a failure
// is seen as the system reports it.

#include "Input.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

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


#ifdef _WIN32
// Pieces within what one _read or _write takes.
constexpr std::size_t pieceMost = std::size_t{1} << 30;
#endif

// A read the system's call makes, again where a signal broke it off: got
// its count, or why the system's reason.
template <typename Call>
bool Retried(const Call& call, std::size_t& got, std::string& why)
{
    for (;;) {
        const auto n = call();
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

bool ReadSystem(int fd, char* to, std::size_t size, std::size_t& got, std::string& why)
{
#ifdef _WIN32
    return Retried([&] { return _read(fd, to, static_cast<unsigned>(std::min(size, pieceMost))); }, got, why);
#else
    return Retried([&] { return read(fd, to, size); }, got, why);
#endif
}

// Where the file stands is left as it was, so that Read goes on from there.
bool ReadSystemAt(int fd, std::uint64_t offset, char* to, std::size_t size, std::size_t& got, std::string& why)
{
#ifdef _WIN32
    const __int64 was = _telli64(fd);
    if (was < 0 || offset > static_cast<std::uint64_t>(std::numeric_limits<__int64>::max()) ||
        _lseeki64(fd, static_cast<__int64>(offset), SEEK_SET) < 0) {
        why = SystemError(errno);
        return false;
    }
    const bool read = ReadSystem(fd, to, size, got, why);
    if (_lseeki64(fd, was, SEEK_SET) < 0 && read) {
        why = SystemError(errno);
        return false;
    }
    return read;
#else
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
        got = 0;
        return true;
    }
    return Retried([&] { return pread(fd, to, size, static_cast<off_t>(offset)); }, got, why);
#endif
}

bool WriteSystem(int fd, const char* from, std::size_t size, std::string& why)
{
    while (size > 0) {
#ifdef _WIN32
        const int n = _write(fd, from, static_cast<unsigned>(std::min(size, pieceMost)));
#else
        const ssize_t n = write(fd, from, size);
#endif
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            why = SystemError(n < 0 ? errno : ENOSPC);
            return false;
        }
        from += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool SeekStart(int fd, std::string& why)
{
#ifdef _WIN32
    const bool moved = _lseeki64(fd, 0, SEEK_SET) == 0;
#else
    const bool moved = lseek(fd, 0, SEEK_SET) == 0;
#endif
    if (!moved) {
        why = SystemError(errno);
    }
    return moved;
}

void CloseSystem(int fd)
{
#ifdef _WIN32
    _close(fd);
#else
    close(fd);
#endif
}

// A file to copy an input into that cannot be read out of order, gone
// when it is closed, however the run ends; its folder for the message.
#ifdef _WIN32
int MakeTemporary(std::string& folder, std::string& why)
{
    std::wstring path(MAX_PATH + 1, L'\0');
    const DWORD n = GetTempPathW(static_cast<DWORD>(path.size()), path.data());
    if (n == 0 || n > path.size()) {
        why = "cannot copy it into a temporary file: Windows names no folder for them";
        return -1;
    }
    path.resize(n);
    const std::wstring wide = path;
    folder = Utf8Of(std::u16string(wide.begin(), wide.end()));
    // A name of this run's own; another run's of the same number is passed.
    for (unsigned i = 0; i < 100; ++i) {
        const std::wstring name =
            wide + L"erosodes-csv-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(i) + L".tmp";
        const int fd = _wopen(name.c_str(),  // NOLINT(cppcoreguidelines-pro-type-vararg): its mode is the file's
                              _O_RDWR | _O_BINARY | _O_CREAT | _O_EXCL | _O_TEMPORARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
        if (fd >= 0 || errno != EEXIST) {
            if (fd < 0) {
                why = "cannot copy it into a temporary file in " + folder + ": " + SystemError(errno);
            }
            return fd;
        }
    }
    why = "cannot copy it into a temporary file in " + folder + ": " + SystemError(EEXIST);
    return -1;
}
#else
int MakeTemporary(std::string& folder, std::string& why)
{
    const char* const tmpdir = std::getenv("TMPDIR");
    folder = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
    std::string name = folder + (folder.back() == '/' ? "" : "/") + "erosodes-csv-XXXXXX";
    int fd = -1;
    do {
        fd = mkstemp(name.data());
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        why = "cannot copy it into a temporary file in " + folder + ": " + SystemError(errno);
        return -1;
    }
    // Nothing names it: it is gone once closed, whatever ends the run.
    unlink(name.c_str());
    return fd;
}
#endif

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
    // What Peek read ahead comes first, then the file from where it stopped.
    if (handed < ahead.size()) {
        got = std::min(size, ahead.size() - handed);
        std::memcpy(to, ahead.data() + handed, got);
        handed += got;
        if (handed == ahead.size()) {
            ahead.clear();
            handed = 0;
        }
        return true;
    }
    return ReadSystem(fd, to, size, got, why);
}

bool InputFile::Peek(std::size_t size, std::string_view& head, std::string& why)
{
    // A pipe hands out what has been written so far: read until there is
    // enough or the input ends, never past what is asked for.
    std::string piece;
    while (ahead.size() - handed < size) {
        piece.resize(std::min(size - (ahead.size() - handed), std::size_t{1} << 16));
        std::size_t got = 0;
        if (!ReadSystem(fd, piece.data(), piece.size(), got, why)) {
            return false;
        }
        if (got == 0) {
            break;
        }
        ahead.append(piece, 0, got);
    }
    head = std::string_view(ahead).substr(handed, size);
    return true;
}

bool InputFile::Seekable() const
{
#ifdef _WIN32
    struct _stat64 s {};
    return _fstat64(fd, &s) == 0 && (s.st_mode & _S_IFMT) == _S_IFREG;
#else
    struct stat s {};
    return fstat(fd, &s) == 0 && S_ISREG(s.st_mode);
#endif
}

std::uint64_t InputFile::Size() const
{
#ifdef _WIN32
    struct _stat64 s {};
    return _fstat64(fd, &s) == 0 && s.st_size > 0 ? static_cast<std::uint64_t>(s.st_size) : 0;
#else
    struct stat s {};
    return fstat(fd, &s) == 0 && s.st_size > 0 ? static_cast<std::uint64_t>(s.st_size) : 0;
#endif
}

bool InputFile::Spool(std::string& why)
{
    if (Seekable()) {
        return true;
    }
    std::string folder;
    const int copy = MakeTemporary(folder, why);
    if (copy < 0) {
        return false;
    }
    // Read hands out what was peeked first, so the copy starts where the
    // input did.
    std::string piece(std::size_t{1} << 16, '\0');
    std::string said;
    bool written = true;
    for (std::size_t got = 1; got > 0 && written;) {
        if (!Read(piece.data(), piece.size(), got, why)) {
            CloseSystem(copy);
            return false;
        }
        written = WriteSystem(copy, piece.data(), got, said) && (got > 0 || SeekStart(copy, said));
    }
    if (!written) {
        why = "cannot copy it into a temporary file in " + folder + ": " + said;
        CloseSystem(copy);
        return false;
    }
    if (owned) {
        CloseSystem(fd);
    }
    fd = copy;
    owned = true;
    return true;
}

bool InputFile::ReadAt(std::uint64_t offset, char* to, std::size_t size, std::size_t& got, std::string& why) const
{
    got = 0;
    while (got < size) {
        std::size_t n = 0;
        if (!ReadSystemAt(fd, offset + got, to + got, size - got, n, why)) {
            return false;
        }
        if (n == 0) {
            break;
        }
        got += n;
    }
    return true;
}

}  // namespace csv
