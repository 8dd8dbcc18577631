#include "cli/Console.h"

#include <io.h>
#include <windows.h>

namespace httpsms::cli {

bool IsTerminal(std::FILE* stream) {
    DWORD mode = 0;
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

// The text is in the ANSI code page: a double-byte character takes two
// columns, as a Chinese character does in the console.
std::string FitToTerminalLine(std::FILE* stream, const std::string& text) {
    std::size_t columns = 80;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    if (GetConsoleScreenBufferInfo(handle, &info) && info.dwSize.X > 0) {
        columns = static_cast<std::size_t>(info.srWindow.Right - info.srWindow.Left + 1);
    }
    const std::size_t room = columns > 1 ? columns - 1 : 0;
    const UINT codePage = GetACP();
    std::size_t used = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const bool wide =
            IsDBCSLeadByteEx(codePage, static_cast<BYTE>(text[at])) && at + 1 < text.size();
        const std::size_t width = wide ? 2 : 1;
        if (used + width > room) {
            break;
        }
        used += width;
        at += width;
    }
    return text.substr(0, at);
}

} // namespace httpsms::cli
