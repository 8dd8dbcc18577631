#pragma once
// What may be typed into a spin edit, by keys or by an input method's commit.

#include <string_view>

namespace httpsms {

// Digits, signs and the user's decimal separator, each character of `text`;
// pasting is no typing and puts any text in. A text of no characters passes.
bool MayBeTypedInSpinEdit(std::u16string_view text, std::u16string_view decimalSeparator);

} // namespace httpsms
