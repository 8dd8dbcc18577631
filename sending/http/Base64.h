#pragma once
// Base64 for the proxy's basic credentials.

#include "sending/Text.h"

#include <string_view>

namespace httpsms {

// Standard alphabet (A-Z a-z 0-9 + /), "=" padding, no line breaks.
Text EncodeBase64(std::string_view bytes);

} // namespace httpsms
