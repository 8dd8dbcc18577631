#pragma once
// The integer a spin edit's text stands for.

#include <string_view>

namespace httpsms {

// Leading blanks, an optional "+" or "-", then decimal digits or hexadecimal
// digits after "$", "x" or "0x" (either case of x), up to the very end of the
// text; the number must fit in a signed 32-bit integer. Any other text, the
// empty one included, stands for 0, so a port field never refuses a send:
// the gateway exchange reports what it makes of the port.
int SpinEditValue(std::u16string_view text);

// The text a step of `step` from `text`'s value writes back: a plain decimal
// number, wrapping around at the ends of the 32-bit range.
std::u16string SteppedSpinEditText(std::u16string_view text, int step);

} // namespace httpsms
