#include "frontend/SpinEditTyping.h"

#include <algorithm>

namespace httpsms {

bool MayBeTypedInSpinEdit(std::u16string_view text, std::u16string_view decimalSeparator) {
    return std::all_of(text.begin(), text.end(), [decimalSeparator](char16_t c) {
        return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' ||
               decimalSeparator.find(c) != std::u16string_view::npos;
    });
}

} // namespace httpsms
