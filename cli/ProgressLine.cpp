#include "cli/ProgressLine.h"

#include <cwchar>
#include <sys/ioctl.h>
#include <unistd.h>

namespace httpsms::cli {
namespace {

std::size_t TerminalColumns(std::FILE* stream) {
    winsize size{};
    if (::ioctl(::fileno(stream), TIOCGWINSZ, &size) != 0 || size.ws_col == 0) {
        return 80;
    }
    return size.ws_col;
}

} // namespace

std::string FitToColumns(const std::string& text, std::size_t columns) {
    std::mbstate_t state{};
    std::size_t used = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        wchar_t character = 0;
        const std::size_t length =
            std::mbrtowc(&character, text.data() + at, text.size() - at, &state);
        if (length == 0 || length > text.size() - at) {
            break;
        }
        const int width = ::wcwidth(character);
        used += width > 0 ? static_cast<std::size_t>(width) : 0;
        if (used > columns) {
            break;
        }
        at += length;
    }
    return text.substr(0, at);
}

ProgressLine::ProgressLine(std::FILE* stream, bool wanted)
    : m_stream(stream), m_active(wanted && ::isatty(::fileno(stream)) == 1) {}

void ProgressLine::Draw(const std::string& text) {
    if (!m_active) {
        return;
    }
    // Carriage return, the text, then erase whatever a longer text left.
    // One column is kept free: some terminals wrap on the last one.
    const std::string fitted = FitToColumns(text, TerminalColumns(m_stream) - 1);
    std::fprintf(m_stream, "\r%s\x1b[K", fitted.c_str());
    std::fflush(m_stream);
    m_shown = true;
}

void ProgressLine::Clear() {
    if (!m_shown) {
        return;
    }
    std::fputs("\r\x1b[K", m_stream);
    std::fflush(m_stream);
    m_shown = false;
}

std::chrono::seconds TimeLeft(std::size_t recipientsToCome, std::chrono::milliseconds pause,
                              std::chrono::milliseconds meanExchange,
                              std::chrono::milliseconds spentOnCurrent) {
    const auto each = pause + meanExchange;
    const auto total = each * static_cast<long>(recipientsToCome) - spentOnCurrent;
    if (total.count() <= 0) {
        return std::chrono::seconds(0);
    }
    return std::chrono::ceil<std::chrono::seconds>(total);
}

} // namespace httpsms::cli
