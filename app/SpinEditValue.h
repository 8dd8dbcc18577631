#pragma once
// The integer a spin edit's text stands for.

#include <QStringView>

namespace httpsms {

// Leading blanks, an optional "+" or "-", then decimal digits or hexadecimal
// digits after "$", "x" or "0x" (either case of x), up to the very end of the
// text; the number must fit in a signed 32-bit integer. Any other text, the
// empty one included, stands for 0, so a port field never refuses a send:
// the gateway exchange reports what it makes of the port.
int SpinEditValue(QStringView text);

} // namespace httpsms
