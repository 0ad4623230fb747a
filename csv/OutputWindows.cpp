// The output on Windows. The new file is marked for deletion while it is
// written, so that however the run ends before it is whole, Windows
// removes it when its handle closes; the mark comes off just before it is
// renamed. Ctrl-C and Ctrl-Break while it exists are noted, not let end the
// run, and looked for between blocks and before the rename: one that came
// by then fails the write (status 1, the old file kept), one after finds
// the run done.

#include <atomic>
#include <cwchar>

#include <windows.h>

#include <memory>

#include "OutputSystem.h"
#include "Text.h"

namespace csv {

struct OutputSystem {
    enum class Kind { standard, into, replace, create };

    Kind kind = Kind::standard;
    std::wstring target;  // the file replaced or made, links followed
    std::wstring temp;    // the new file, while it is not the output
    HANDLE handle = INVALID_HANDLE_VALUE;
    bool marked = false;  // the new file goes when its handle closes
    DWORD attributes = 0;
    DWORD links = 1;
    bool handling = false;  // Ctrl-C is noted by OnControl
};

namespace {

// Whether Ctrl-C or Ctrl-Break came since the new file was made: the one
// state a console's handler, which is given nothing, can reach.
std::atomic<bool>& Interrupted()
{
    static std::atomic<bool> interrupted{false};
    return interrupted;
}

BOOL WINAPI OnControl(DWORD event)
{
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
        Interrupted() = true;
        return TRUE;
    }
    return FALSE;  // a closed console or a logoff still ends the run
}

std::wstring Wide(std::string_view utf8)
{
    const std::u16string w = Utf16Of(utf8);
    return {w.begin(), w.end()};
}

// Why a call failed, in the words users meet: a file another program
// holds is "in use", not "denied".
std::string WindowsError(DWORD error)
{
    switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
        return "the file is in use by another program";
    case ERROR_ACCESS_DENIED:
        return "Permission denied";
    case ERROR_FILE_NOT_FOUND:
        return "No such file or directory";
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
        return "its folder does not exist";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return "No space left on device";
    case ERROR_WRITE_PROTECT:
        return "the disk is write-protected";
    case ERROR_NOT_READY:
        return "the device is not ready";
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED:
        return "Broken pipe";
    default:
        break;
    }
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, error, 0,
                                   // It writes the address of the text it makes where the text would go.
                                   reinterpret_cast<wchar_t*>(&text), 0, nullptr);  // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast)
    std::string said = "error " + std::to_string(error);
    if (n > 0 && text != nullptr) {
        std::u16string wide(text, text + n);
        while (!wide.empty() && (wide.back() == u'\n' || wide.back() == u'\r' || wide.back() == u'.')) {
            wide.pop_back();
        }
        said = Utf8Of(wide);
    }
    LocalFree(text);
    return said;
}

std::wstring Folder(const std::wstring& path)
{
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? L"." : path.substr(0, slash == 0 ? 1 : slash);
}

// Whether another program holds the file open, not sharing its deletion:
// a rename over it is then refused as access denied by some systems.
bool HeldByAnother(const std::wstring& path)
{
    HANDLE h = CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        CloseHandle(h);
        return false;
    }
    return GetLastError() == ERROR_SHARING_VIOLATION;
}

// Whether a name that cannot be opened is there all the same: a link to
// nothing. Windows gives such a link's own attributes; wine, which shows
// the system's links as the files they lead to, finds the name in its
// folder but cannot list it.
bool LeadsNowhere(const std::wstring& path)
{
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
        return true;
    }
    WIN32_FIND_DATAW found{};
    HANDLE h = FindFirstFileW(path.c_str(), &found);
    if (h != INVALID_HANDLE_VALUE) {
        FindClose(h);
        return true;
    }
    return GetLastError() == ERROR_NO_MORE_FILES;
}

bool Mark(HANDLE h, bool deleted)
{
    FILE_DISPOSITION_INFO info{};
    info.DeleteFile = deleted ? TRUE : FALSE;
    return SetFileInformationByHandle(h, FileDispositionInfo, &info, sizeof info) != 0;
}

}  // namespace

Output::Output() : system(std::make_unique<OutputSystem>()) {}

// Closing the new file's handle removes it where it is marked; where the
// mark could not be set, it is removed by name.
Output::~Output()
{
    OutputSystem& s = *system;
    if (s.handle != INVALID_HANDLE_VALUE && s.kind != OutputSystem::Kind::standard) {
        CloseHandle(s.handle);
    }
    if (!s.temp.empty() && !s.marked) {
        DeleteFileW(s.temp.c_str());
    }
    if (s.handling) {
        SetConsoleCtrlHandler(OnControl, FALSE);
    }
}

bool Prepare(OutputSystem& s, const std::string& name, const Identity& input, std::string& why)
{
    if (name == "-") {
        s.kind = OutputSystem::Kind::standard;
        return true;
    }
    s.target = Wide(name);
    HANDLE h = CreateFileW(s.target.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND) {
            why = WindowsError(error);
            return false;
        }
        if (LeadsNowhere(s.target)) {
            why = "it is a link to a file that is not there, which this program does not make on Windows";
            return false;
        }
        s.kind = OutputSystem::Kind::create;
        const DWORD folder = GetFileAttributesW(Folder(s.target).c_str());
        if (folder == INVALID_FILE_ATTRIBUTES || (folder & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            why = "its folder does not exist";
            return false;
        }
        return true;
    }
    if (GetFileType(h) != FILE_TYPE_DISK) {
        // NUL, CON, a pipe; but a FIFO of the system beneath (wine's), whose
        // reader Windows cannot see: it takes the values whether one reads
        // them or not.
        DWORD flags = 0;
        const bool fifo = GetFileType(h) == FILE_TYPE_PIPE && GetNamedPipeInfo(h, &flags, nullptr, nullptr, nullptr) == 0;
        CloseHandle(h);
        if (fifo) {
            why = "it is a FIFO, whose reader Windows cannot see: give --output=- and send standard output to it";
            return false;
        }
        s.kind = OutputSystem::Kind::into;
        return true;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(h, &info) != 0;
    std::wstring final(MAX_PATH * 4, L'\0');
    const DWORD length = GetFinalPathNameByHandleW(h, final.data(), static_cast<DWORD>(final.size()), 0);
    CloseHandle(h);
    if (!known) {
        why = WindowsError(GetLastError());
        return false;
    }
    const Identity id{info.dwVolumeSerialNumber,
                      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow, true};
    if (SameFile(input, id)) {
        why = "it is the input file, which it would overwrite: give another --output";
        return false;
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        why = "Is a directory";
        return false;
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
        why = "Permission denied: the file is read-only";
        return false;
    }
    if (length > 0 && length < final.size()) {
        // The file a link leads to.
        final.resize(length);
        s.target = final;
    }
    s.kind = OutputSystem::Kind::replace;
    s.attributes = info.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
    s.links = info.nNumberOfLinks;
    return true;
}

bool Begin(OutputSystem& s, std::string& why)
{
    if (s.kind == OutputSystem::Kind::standard) {
        s.handle = GetStdHandle(STD_OUTPUT_HANDLE);
        return true;
    }
    if (s.kind == OutputSystem::Kind::into) {
        s.handle = CreateFileW(s.target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
        if (s.handle == INVALID_HANDLE_VALUE) {
            why = WindowsError(GetLastError());
            return false;
        }
        return true;
    }
    constexpr unsigned attempts = 100;
    for (unsigned attempt = 0; attempt < attempts; ++attempt) {
        const std::wstring name =
            s.target + L"." + std::to_wstring((GetTickCount() ^ (GetCurrentProcessId() << 12) ^ attempt) % 1000000000) +
            L".part";
        s.handle = CreateFileW(name.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL | s.attributes, nullptr);
        if (s.handle != INVALID_HANDLE_VALUE) {
            s.temp = name;
            break;
        }
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) {
            why = WindowsError(GetLastError());
            return false;
        }
    }
    if (s.handle == INVALID_HANDLE_VALUE) {
        why = "no free name for the new file beside it";
        return false;
    }
    s.marked = Mark(s.handle, true);
    Interrupted() = false;
    s.handling = SetConsoleCtrlHandler(OnControl, TRUE) != 0;
    return true;
}

bool Put(OutputSystem& s, std::string_view bytes, std::string& why)
{
    while (!bytes.empty()) {
        DWORD n = 0;
        if (WriteFile(s.handle, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr) == 0 || n == 0) {
            why = WindowsError(GetLastError());
            return false;
        }
        bytes.remove_prefix(n);
    }
    if (s.handling && Interrupted()) {
        why = "interrupted";
        return false;
    }
    return true;
}

bool Commit(OutputSystem& s, std::string& why)
{
    if (s.kind == OutputSystem::Kind::standard) {
        return true;
    }
    if (s.kind == OutputSystem::Kind::into) {
        HANDLE h = s.handle;
        s.handle = INVALID_HANDLE_VALUE;
        return CloseHandle(h) != 0 || (why = WindowsError(GetLastError()), false);
    }
    if (FlushFileBuffers(s.handle) == 0) {
        why = WindowsError(GetLastError());
        return false;
    }
    // The last moment Ctrl-C leaves the old file; one after finds the run done.
    if (s.handling && Interrupted()) {
        why = "interrupted";
        return false;
    }
    bool ok = !s.marked || Mark(s.handle, false);
    DWORD error = ok ? 0 : GetLastError();
    if (ok) {
        s.marked = false;
        CloseHandle(s.handle);
        s.handle = INVALID_HANDLE_VALUE;
        ok = MoveFileExW(s.temp.c_str(), s.target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
        error = ok ? 0 : GetLastError();
        if (ok) {
            s.temp.clear();
        }
    }
    if (!ok) {
        why = WindowsError(error == ERROR_ACCESS_DENIED && HeldByAnother(s.target) ? ERROR_SHARING_VIOLATION : error);
    }
    return ok;
}

std::size_t OtherLinks(const OutputSystem& s)
{
    return s.kind == OutputSystem::Kind::replace && s.links > 1 ? s.links - 1 : 0;
}

bool Into(const OutputSystem& s)
{
    return s.kind == OutputSystem::Kind::into || s.kind == OutputSystem::Kind::standard;
}

}  // namespace csv
