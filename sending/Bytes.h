#pragma once
// Byte classes the core and its front ends share. Bytes are taken as
// unsigned before they are compared, so no class depends on the sign of
// char or on the C locale.

#include "sending/Text.h"

#include <string_view>

namespace httpsms {

// 0x00 to 0x1F and 0x7F. None of them is ever the trail byte of a code page
// 950 double-byte character, so they can be judged one byte at a time.
constexpr bool IsControlByte(char byte) {
    const auto value = static_cast<unsigned char>(byte);
    return value < 0x20 || value == 0x7F;
}

bool HoldsControlByte(std::string_view text);

// Text from a peer made fit for the log and the screen: every control byte
// but TAB becomes "?", so a peer can neither open a line of its own in
// "SMSLog.txt" nor put invisible bytes before the user. Same length; every
// other byte, code page 950 ones included, stays.
Text MaskControlBytes(std::string_view peerText);

} // namespace httpsms
