#include "sending/Text.h"

#include <cstring>

namespace httpsms {

std::string_view TrimLowBytes(std::string_view text) {
    while (!text.empty() && IsLowByte(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsLowByte(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

namespace {

// Finds the next CR or LF at or after a position (the text's size when none
// is left). The table
// of result codes can be megabytes long, so the scan goes by memchr, which
// compares many bytes at a time, and each byte is looked at about once per
// kind of break: a position found beyond the current line is kept for later.
class LineBreakFinder {
  public:
    explicit LineBreakFinder(std::string_view text)
        : m_text(text), m_nextCr(Find('\r', 0)), m_nextLf(Find('\n', 0)) {}

    std::size_t Next(std::size_t from) {
        if (m_nextCr < from) {
            m_nextCr = Find('\r', from);
        }
        if (m_nextLf < from) {
            m_nextLf = Find('\n', from);
        }
        return m_nextCr < m_nextLf ? m_nextCr : m_nextLf;
    }

  private:
    std::size_t Find(char byte, std::size_t from) const {
        if (from >= m_text.size()) {
            return m_text.size();
        }
        const void* found = std::memchr(m_text.data() + from, byte, m_text.size() - from);
        return found ? static_cast<std::size_t>(static_cast<const char*>(found) - m_text.data())
                     : m_text.size();
    }

    std::string_view m_text;
    std::size_t m_nextCr;
    std::size_t m_nextLf;
};

std::size_t CountByte(std::string_view text, char byte) {
    std::size_t count = 0;
    const char* const end = text.data() + text.size();
    for (const char* at = text.data(); at != end; ++at, ++count) {
        at = static_cast<const char*>(std::memchr(at, byte, static_cast<std::size_t>(end - at)));
        if (at == nullptr) {
            break;
        }
    }
    return count;
}

// Exact for LF and CR LF ends, and for CR alone. Reserving it spares the
// copies of a growing table.
std::size_t EstimateLineCount(std::string_view text) {
    const std::size_t lineFeeds = CountByte(text, '\n');
    return (lineFeeds > 0 ? lineFeeds : CountByte(text, '\r')) + 1;
}

} // namespace

std::vector<Text> SplitLines(std::string_view text) {
    std::vector<Text> lines;
    lines.reserve(EstimateLineCount(text));
    LineBreakFinder finder(text);
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = finder.Next(start);
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
        if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') {
            ++start;
        }
    }
    return lines;
}

} // namespace httpsms
