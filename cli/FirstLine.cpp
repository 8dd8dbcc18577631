#include "cli/FirstLine.h"

namespace httpsms::cli {

bool FirstLine::Take(char byte) {
    m_bytes += byte;
    if (m_mark == Mark::Incomplete) {
        m_mark = MarkAt(m_bytes);
        if (m_mark != Mark::None) {
            // No byte of a mark is a line break.
            return true;
        }
    }
    if (m_mark != Mark::Utf16Le && m_mark != Mark::Utf16Be) {
        if (byte == '\r' || byte == '\n') {
            m_bytes.pop_back();
            return false;
        }
        return true;
    }
    const std::size_t length = m_bytes.size() - LengthOf(m_mark);
    if (length % 2 != 0) {
        return true;
    }
    const auto first = static_cast<unsigned char>(m_bytes[m_bytes.size() - 2]);
    const auto second = static_cast<unsigned char>(m_bytes.back());
    const unsigned unit = m_mark == Mark::Utf16Be ? (first << 8) | second : (second << 8) | first;
    if (unit == '\r' || unit == '\n') {
        m_bytes.resize(m_bytes.size() - 2);
        return false;
    }
    return true;
}

bool FirstLine::Longer(std::size_t limit) const {
    const std::size_t mark = m_mark == Mark::Incomplete ? 0 : LengthOf(m_mark);
    std::size_t length = m_bytes.size() - mark;
    if (m_mark == Mark::Utf16Le || m_mark == Mark::Utf16Be) {
        length -= length % 2;
    }
    return length > limit;
}

} // namespace httpsms::cli
