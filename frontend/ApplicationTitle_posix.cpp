/*
 * Lowercases through ICU, trying a buffer of the text's own length first; if ICU reports any other
 * failure, the text comes back unchanged.
 */
#include "frontend/ApplicationTitle.h"

#include <unicode/ustring.h>

namespace httpsms {

std::u16string ToLowerCase(std::u16string_view text) {
    if (text.empty()) {
        return {};
    }
    const auto length = static_cast<int32_t>(text.size());
    std::u16string lower(text.size(), u'\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t needed = u_strToLower(lower.data(), length, text.data(), length, "", &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        lower.resize(static_cast<std::size_t>(needed));
        // ICU functions return at once on a failed status, so it must be cleared before the retry.
        status = U_ZERO_ERROR;
        needed = u_strToLower(lower.data(), needed, text.data(), length, "", &status);
    }
    if (U_FAILURE(status)) {
        return std::u16string(text);
    }
    lower.resize(static_cast<std::size_t>(needed));
    return lower;
}

} // namespace httpsms
