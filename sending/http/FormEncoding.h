#pragma once
// The form encoding of the request body. Every byte is encoded on its own,
// with no notion of double-byte characters: the gateway decodes bytes, and a
// trail byte that happens to be an ASCII letter or digit stays as it is.

#include "sending/Secret.h"
#include "sending/Text.h"

#include <string_view>

namespace httpsms {

// Blank -> "+", 0-9 A-Z a-z as they are, every other byte "%XX" with upper
// case hexadecimal digits. The result never holds "&", "=", CR or LF, so it
// cannot break the body into more fields or lines.
Text EncodeFormValue(std::string_view bytes);

// "CID=" user "&CPW=" password "&N=" number "&M=" message, every value form
// encoded, so a "&", "=", "+" or "%" in any of them reaches the gateway as
// typed. The password is inside the result: never log or print it.
Secret BuildRequestBody(const Text& userName, std::string_view password, const Text& number,
                        const Text& message);

} // namespace httpsms
