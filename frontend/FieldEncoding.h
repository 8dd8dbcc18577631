#pragma once
// The code page boundary of a window's field read: what the user typed, in
// UTF-16, to the code page 950 bytes the send run takes.

#include "sending/Failure.h"
#include "sending/Text.h"

#include <string_view>

namespace httpsms {

// Throws Failure (bad input) when code page 950 cannot represent a character
// of `text`, with a message that names the field and, except for the two
// password fields (whose characters are never shown), the character as
// U+XXXX. Nothing is replaced, so nothing reaches the gateway altered.
Text EncodeField(std::u16string_view text, std::u16string_view fieldName, bool secret);

} // namespace httpsms
