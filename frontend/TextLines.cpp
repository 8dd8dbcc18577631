/*
 * Scans once, closing a span at each line break and leaving the break itself out. "a\r\n\nb" gives
 * the spans (0,1), (3,0) and (4,1); the empty middle line is kept.
 */
#include "frontend/TextLines.h"

namespace httpsms {

std::vector<LineSpan> FindTextLines(std::u16string_view text) {
    std::vector<LineSpan> lines;
    std::size_t start = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != u'\r' && text[at] != u'\n') {
            continue;
        }
        lines.emplace_back(start, at - start);
        if (text[at] == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n') {
            ++at;
        }
        start = at + 1;
    }
    if (start < text.size()) {
        lines.emplace_back(start, text.size() - start);
    }
    return lines;
}

} // namespace httpsms
