#pragma once
// Base64 for the proxy's basic credentials.

#include "sending/Secret.h"
#include "sending/Text.h"

#include <string_view>

namespace httpsms {

// Standard alphabet (A-Z a-z 0-9 + /), "=" padding, no line breaks. The
// credentials it encodes are a password's: so is their encoding.
Secret EncodeBase64(std::string_view bytes);

} // namespace httpsms
