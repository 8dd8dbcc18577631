#pragma once
// The lines of a control's UTF-16 text, divided as FindLines
// (sending/LineSpans.h) divides the code page 950 bytes of the same text, so
// that a front end can convert one line at a time.

#include "sending/LineSpans.h"

#include <string_view>
#include <vector>

namespace httpsms {

// Spans in UTF-16 units: split at CR LF, at a CR not followed by LF and at
// an LF not preceded by CR; a line break at the very end opens no further
// line; an empty text has no lines.
std::vector<LineSpan> FindTextLines(std::u16string_view text);

} // namespace httpsms
