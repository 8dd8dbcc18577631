#pragma once
// Case rules of the protocol's own tokens (schemes, host names, attribute
// names, cookie paths): ASCII letters only, byte by byte, whatever the locale.
// Bytes from 0x80 up, the halves of double-byte characters, never change.

#include "sending/Text.h"

#include <string_view>

namespace httpsms {

// One byte; ToLowerAscii folds a whole text.
constexpr unsigned char LowerAsciiByte(unsigned char byte) {
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte + ('a' - 'A')) : byte;
}

Text ToLowerAscii(std::string_view text);

// ASCII letters only; every other byte must match exactly (CodePage.h's
// EqualsIgnoringUnicodeCase folds every script).
bool EqualsIgnoringAsciiCase(std::string_view left, std::string_view right);

// Negative, zero or positive, like std::string_view::compare.
int CompareIgnoringAsciiCase(std::string_view left, std::string_view right);

} // namespace httpsms
