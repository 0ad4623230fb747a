// On Windows standard error and standard output stay in text mode, which
// makes each line end CR LF; a console is given the CR itself.

#include "Console.h"

#include <cstdio>
#include <string>

#ifdef _WIN32
#include <windows.h>

#include "Text.h"
#endif

namespace csv {

namespace {

// The text on the console standard error or output is, where it is one.
bool ToConsole([[maybe_unused]] bool error, [[maybe_unused]] std::string_view text)
{
#ifdef _WIN32
    HANDLE h = GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (h == INVALID_HANDLE_VALUE || GetConsoleMode(h, &mode) == 0) {
        return false;
    }
    std::u16string wide;
    for (const char16_t c : Utf16Of(text)) {
        if (c == u'\n') {
            wide += u'\r';
        }
        wide += c;
    }
    static_cast<void>(std::fflush(error ? stderr : stdout));
    DWORD written = 0;
    // Text that cannot be shown has nowhere else to go.
    static_cast<void>(WriteConsoleW(h, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr));
    return true;
#else
    return false;
#endif
}

}  // namespace

void ErrorLine(std::string_view line)
{
    std::string text(line);
    text += '\n';
    if (!ToConsole(true, text)) {
        // A message that cannot be written has nowhere else to go.
        static_cast<void>(std::fwrite(text.data(), 1, text.size(), stderr));
        static_cast<void>(std::fflush(stderr));
    }
}

bool WriteOut(std::string_view text)
{
    if (ToConsole(false, text)) {
        return true;
    }
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
}

}  // namespace csv
