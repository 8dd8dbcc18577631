/*
 * Asks the Windows console about a stream and cuts text to a given number of columns. The two
 * console questions reach the stream's handle through HandleOf, while the cutting works on bytes
 * alone and leaves the console untouched.
 */
#include "cli/Console.h"
#include "cli/ConsoleOutput.h"

#include <io.h>
#include <windows.h>

namespace httpsms::cli {
namespace {

HANDLE HandleOf(std::FILE* stream) {
    return OriginalHandleOf(stream);
}

} // namespace

bool IsTerminal(std::FILE* stream) {
    DWORD mode = 0;
    const HANDLE handle = HandleOf(stream);
    // GetConsoleMode succeeds only for a console handle, so a stream sent to a file or a pipe
    // gives false.
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

// The window's width, not the buffer's: the buffer is often far wider than
// what is seen.
std::size_t TerminalColumns(std::FILE* stream) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(HandleOf(stream), &info) ||
        info.srWindow.Right < info.srWindow.Left) {
        return 80;
    }
    // Both edges are inclusive, so a window from 0 to 119 has 120 columns.
    return static_cast<std::size_t>(info.srWindow.Right - info.srWindow.Left + 1);
}

// Cuts between characters, never inside a double-byte one, which counts as two columns. With 3
// columns and two such characters, the first uses 2, the second would make 4, and only the first 2
// bytes come back.
std::string FitToColumns(const std::string& text, std::size_t columns) {
    const UINT codePage = GetACP();
    std::size_t used = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        // A lead byte that ends the text has no partner and counts as one column, which keeps `at`
        // within the text.
        const bool wide =
            IsDBCSLeadByteEx(codePage, static_cast<BYTE>(text[at])) && at + 1 < text.size();
        const std::size_t width = wide ? 2 : 1;
        if (used + width > columns) {
            break;
        }
        used += width;
        at += width;
    }
    return text.substr(0, at);
}

} // namespace httpsms::cli
