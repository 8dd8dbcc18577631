#include "sending/Text.h"

#include "sending/LineSpans.h"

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

std::vector<Text> SplitLines(std::string_view text) {
    std::vector<Text> lines;
    const std::vector<LineSpan> spans = FindLines(text);
    lines.reserve(spans.size());
    for (const LineSpan& span : spans) {
        lines.emplace_back(text.substr(span.offset, span.length));
    }
    return lines;
}

} // namespace httpsms
