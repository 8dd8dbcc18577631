#pragma once
// The surrogate halves of UTF-16, for counting and naming characters.

#include <string>

namespace httpsms::cli {

constexpr bool IsLeadSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

constexpr bool IsTrailSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// For a character beyond the BMP.
constexpr char16_t LeadSurrogateOf(char32_t character) {
    return static_cast<char16_t>(0xD800 + ((character - 0x10000) >> 10));
}

constexpr char16_t TrailSurrogateOf(char32_t character) {
    return static_cast<char16_t>(0xDC00 + ((character - 0x10000) & 0x3FF));
}

inline void AppendCodePoint(std::u16string& text, char32_t character) {
    if (character > 0xFFFF) {
        text += LeadSurrogateOf(character);
        text += TrailSurrogateOf(character);
    } else {
        text += static_cast<char16_t>(character);
    }
}

} // namespace httpsms::cli
