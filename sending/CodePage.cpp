#include "sending/CodePage.h"

#include "sending/AsciiCase.h"
#include "sending/CodePageConverter.h"

#include <algorithm>
#include <optional>

namespace httpsms {
namespace {

bool IsAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
}

bool IsAscii(std::u16string_view text) {
    return std::all_of(text.begin(), text.end(), [](char16_t unit) { return unit < 0x80; });
}

// Settles equality while both texts are ASCII, without ICU: a byte below
// 0x80 is always a character of its own in code page 950 (trail bytes in that
// range only follow a lead byte from 0x81 up), and ASCII letters fold to ASCII
// letters one to one. nullopt once a byte from 0x80 up is reached, where
// folding may change lengths.
std::optional<bool> CompareAsciiPrefix(std::string_view left, std::string_view right) {
    const std::size_t common = std::min(left.size(), right.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (((static_cast<unsigned char>(left[i]) | static_cast<unsigned char>(right[i])) & 0x80) !=
            0) {
            return std::nullopt;
        }
        if (LowerAsciiByte(static_cast<unsigned char>(left[i])) !=
            LowerAsciiByte(static_cast<unsigned char>(right[i]))) {
            return false;
        }
    }
    if (left.size() == right.size()) {
        return true;
    }
    if (IsAscii(left.substr(common)) && IsAscii(right.substr(common))) {
        return false;
    }
    return std::nullopt;
}

Text AsciiBytes(std::u16string_view text) {
    Text bytes(text.size(), '\0');
    std::transform(text.begin(), text.end(), bytes.begin(),
                   [](char16_t unit) { return static_cast<char>(unit); });
    return bytes;
}

} // namespace

EncodeCodePage950Result EncodeCodePage950(std::u16string_view text) {
    if (IsAscii(text)) {
        return {AsciiBytes(text), std::nullopt};
    }
    return converter::EncodeCp950(text);
}

Text EncodeCodePage950Replacing(std::u16string_view text) {
    if (IsAscii(text)) {
        return AsciiBytes(text);
    }
    return converter::EncodeCp950Replacing(text);
}

std::u16string DecodeCodePage950(std::string_view bytes) {
    if (IsAscii(bytes)) {
        return std::u16string(bytes.begin(), bytes.end());
    }
    return converter::DecodeCp950(bytes);
}

std::optional<std::u16string> DecodeCharacterSet(const char* name, std::string_view bytes) {
    std::u16string text;
    if (!DecodeCharacterSet(name, bytes, text)) {
        return std::nullopt;
    }
    return text;
}

bool EqualsIgnoringUnicodeCase(std::string_view left, std::string_view right) {
    if (const auto verdict = CompareAsciiPrefix(left, right)) {
        return *verdict;
    }
    // No character of code page 950 folds to ASCII, so an ASCII text never
    // equals one that holds any other character (or an invalid byte).
    if (IsAscii(left) != IsAscii(right)) {
        return false;
    }
    // Invalid bytes would all decode to U+FFFD and so compare equal to each
    // other; texts holding any are compared byte by byte instead.
    thread_local std::u16string leftText;
    thread_local std::u16string rightText;
    if (!converter::DecodeCp950Strictly(left, leftText) ||
        !converter::DecodeCp950Strictly(right, rightText)) {
        return EqualsIgnoringAsciiCase(left, right);
    }
    return converter::EqualFoldingCase(leftText, rightText);
}

} // namespace httpsms
