#include "sending/Text.h"

#include "sending/Bytes.h"
#include "sending/LineSpans.h"

namespace httpsms {

std::string_view TrimLowBytes(std::string_view text) {
    return TrimWhile(text, IsLowByte);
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
