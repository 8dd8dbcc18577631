#pragma once
// What encoding a text into code page 950 gives (CodePage.h), on its own so
// that the platform's converter behind it needs nothing else of CodePage.h.

#include "sending/Text.h"

#include <optional>

namespace httpsms {

struct EncodeCodePage950Result {
    Text bytes;
    // The first character code page 950 cannot represent; when set, `bytes`
    // is not to be used. Never replaced by a silent "?".
    std::optional<char32_t> unrepresentable;
};

} // namespace httpsms
