/*
 * Folds and compares text through LowerAsciiByte, leaving the arguments untouched.
 */
#include "sending/AsciiCase.h"

#include <algorithm>

namespace httpsms {

Text ToLowerAscii(std::string_view text) {
    Text lower(text);
    for (char& byte : lower) {
        byte = static_cast<char>(LowerAsciiByte(static_cast<unsigned char>(byte)));
    }
    return lower;
}

bool EqualsIgnoringAsciiCase(std::string_view left, std::string_view right) {
    // Unequal lengths settle it without reading a byte.
    return left.size() == right.size() && CompareIgnoringAsciiCase(left, right) == 0;
}

int CompareIgnoringAsciiCase(std::string_view left, std::string_view right) {
    const std::size_t common = std::min(left.size(), right.size());
    for (std::size_t i = 0; i < common; ++i) {
        // Bytes are compared unsigned, so those from 0x80 up sort after ASCII.
        const unsigned char a = LowerAsciiByte(static_cast<unsigned char>(left[i]));
        const unsigned char b = LowerAsciiByte(static_cast<unsigned char>(right[i]));
        if (a != b) {
            return a < b ? -1 : 1;
        }
    }
    // With the common part equal the shorter text comes first: "ab" against "ABC" gives -1.
    return left.size() == right.size() ? 0 : (left.size() < right.size() ? -1 : 1);
}

} // namespace httpsms
