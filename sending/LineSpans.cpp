#include "sending/LineSpans.h"

namespace httpsms {

// A plain byte loop: 100,000 blank lines take well under a millisecond and a
// 10 MiB table some milliseconds, far inside what a run or a load may take
// (bench/micro-bench keeps both figures).
std::vector<LineSpan> FindLines(std::string_view text) {
    std::vector<LineSpan> lines;
    std::size_t start = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char byte = text[at];
        if (byte != '\r' && byte != '\n') {
            continue;
        }
        lines.push_back({start, at - start});
        if (byte == '\r' && at + 1 < text.size() && text[at + 1] == '\n') {
            ++at;
        }
        start = at + 1;
    }
    if (start < text.size()) {
        lines.push_back({start, text.size() - start});
    }
    return lines;
}

} // namespace httpsms
