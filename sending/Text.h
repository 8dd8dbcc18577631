#pragma once
// Text is the one string type of the core: bytes of code page 950 (Big5),
// never converted inside `sending/`. Separators are found byte by byte,
// which is safe because ":", "=", CR and LF never occur as the trail byte of
// a code page 950 double-byte character.

#include <string>
#include <string_view>
#include <vector>

namespace httpsms {

using Text = std::string;

// True for the bytes that trimming removes: 0x00 to 0x20. Bytes from 0x21 up,
// the lead and trail bytes of double-byte characters included, always stay.
constexpr bool IsLowByte(char byte) {
    return static_cast<unsigned char>(byte) <= 0x20;
}

// Removes every byte of 0x20 or below from both ends.
std::string_view TrimLowBytes(std::string_view text);

// The blanks of HTTP's header grammar: SP and HTAB, nothing else.
constexpr bool IsBlank(char byte) {
    return byte == ' ' || byte == '\t';
}

// Removes SP and HTAB from both ends.
std::string_view TrimBlanks(std::string_view text);

// The lines of `text` as FindLines (sending/LineSpans.h) finds them: split at
// CR LF, at a CR not followed by LF and at an LF not preceded by CR; a line
// break at the very end opens no further line; an empty text has no lines.
std::vector<Text> SplitLines(std::string_view text);

} // namespace httpsms
