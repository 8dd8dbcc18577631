/*
 * Lowercases by the system's invariant-locale mapping in two calls, the first only measuring; if
 * measuring fails, the text comes back unchanged.
 */
#include "frontend/ApplicationTitle.h"

#include <windows.h>

namespace httpsms {

std::u16string ToLowerCase(std::u16string_view text) {
    if (text.empty()) {
        return {};
    }
    const auto* source = reinterpret_cast<const wchar_t*>(text.data());
    const int length = static_cast<int>(text.size());
    // The explicit length means no terminating NUL is counted, so the result is exactly `needed`
    // units.
    const int needed = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, source, length,
                                     nullptr, 0, nullptr, nullptr, 0);
    if (needed <= 0) {
        return std::u16string(text);
    }
    std::u16string lower(static_cast<std::size_t>(needed), u'\0');
    LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, source, length,
                  reinterpret_cast<wchar_t*>(lower.data()), needed, nullptr, nullptr, 0);
    return lower;
}

} // namespace httpsms
