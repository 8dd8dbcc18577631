#include "cli/ProgressLine.h"

#include "cli/Console.h"

namespace httpsms::cli {

ProgressLine::ProgressLine(std::FILE* stream, bool wanted)
    : m_stream(stream), m_active(wanted && IsTerminal(stream)) {}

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
