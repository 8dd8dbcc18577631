#include "sending/Text.h"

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
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') {
            continue;
        }
        lines.emplace_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
        }
        start = i + 1;
    }
    if (start < text.size()) {
        lines.emplace_back(text.substr(start));
    }
    return lines;
}

} // namespace httpsms
