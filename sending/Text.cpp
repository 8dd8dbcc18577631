/*
 * Cuts bytes of text at the ends and at line breaks without altering what lies between; both trims
 * share one loop and differ only in the predicate they hand it.
 */
#include "sending/Text.h"

#include "sending/LineSpans.h"

namespace httpsms {

namespace {

// The result views the caller's bytes, so it lives no longer than they do.
std::string_view TrimWhere(std::string_view text, bool (*trimmed)(char)) {
    while (!text.empty() && trimmed(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && trimmed(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

} // namespace

std::string_view TrimLowBytes(std::string_view text) {
    return TrimWhere(text, IsLowByte);
}

std::string_view TrimBlanks(std::string_view text) {
    return TrimWhere(text, IsBlank);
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
