#pragma once
// Where the lines of a text lie, found without copying them: the one place
// that knows which bytes end a line.

#include <cstddef>
#include <string_view>
#include <vector>

namespace httpsms {

// One line as `length` bytes from `offset` of the text it was found in.
// Offsets, unlike views, stay right when that text is copied or moved.
struct LineSpan {
    std::size_t offset = 0;
    std::size_t length = 0;

    friend bool operator==(const LineSpan&, const LineSpan&) = default;
};

// Splits at CR LF, at a CR not followed by LF and at an LF not preceded by CR.
// A line break at the very end opens no further line; an empty text has no
// lines. The line-break bytes belong to no line. Copies no text.
std::vector<LineSpan> FindLines(std::string_view text);

} // namespace httpsms
