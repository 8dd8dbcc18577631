#pragma once
// Byte classes the core and its front ends share. Bytes are taken as
// unsigned before they are compared, so no class depends on the sign of
// char or on the C locale.

#include "sending/Text.h"

#include <string_view>

namespace httpsms {

// 0x00 to 0x1F and 0x7F, as a code of any width: a byte taken unsigned, or
// a UTF-16 unit of a front end's text.
constexpr bool IsControlCode(char32_t code) {
    return code < 0x20 || code == 0x7F;
}

// None of the control bytes is ever the trail byte of a code page 950
// double-byte character, so they can be judged one byte at a time.
constexpr bool IsControlByte(char byte) {
    return IsControlCode(static_cast<unsigned char>(byte));
}

bool HoldsControlByte(std::string_view text);

// Text from a peer made fit for the log and the screen: every control byte
// but TAB becomes "?", so a peer can neither open a line of its own in
// "SMSLog.txt" nor put invisible bytes before the user. Same length; every
// other byte, code page 950 ones included, stays.
Text MaskControlBytes(std::string_view peerText);

} // namespace httpsms
