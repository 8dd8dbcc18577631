/*
 * Asks the terminal through POSIX calls and cuts text to its width, measured in the locale's
 * codeset.
 */
#include "cli/Console.h"

#include <cwchar>
#include <sys/ioctl.h>
#include <unistd.h>

namespace httpsms::cli {

bool IsTerminal(std::FILE* stream) {
    return ::isatty(::fileno(stream)) == 1;
}

std::size_t TerminalColumns(std::FILE* stream) {
    winsize size{};
    if (::ioctl(::fileno(stream), TIOCGWINSZ, &size) != 0 || size.ws_col == 0) {
        return 80;
    }
    return size.ws_col;
}

std::string FitToColumns(const std::string& text, std::size_t columns) {
    std::mbstate_t state{};
    std::size_t used = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        wchar_t character = 0;
        const std::size_t length =
            std::mbrtowc(&character, text.data() + at, text.size() - at, &state);
        // mbrtowc reports an invalid or unfinished character as a huge length, so the text is cut
        // there.
        if (length == 0 || length > text.size() - at) {
            break;
        }
        const int width = ::wcwidth(character);
        // Characters for which wcwidth gives 0 or -1 take up no column.
        used += width > 0 ? static_cast<std::size_t>(width) : 0;
        if (used > columns) {
            break;
        }
        at += length;
    }
    return text.substr(0, at);
}

} // namespace httpsms::cli
