#pragma once
// The byte order mark a file may start with, and the Unicode forms it
// names: what Notepad and most editors write as "UTF-8 with BOM" and
// "Unicode" (UTF-16 LE), taken for what they are whatever --encoding says.

#include <cstddef>
#include <string>
#include <string_view>

namespace httpsms::cli {

enum class Mark {
    Incomplete, // the bytes so far could still begin a mark
    None,
    Utf8,
    Utf16Le,
    Utf16Be,
};

// The mark `start` begins with; Incomplete only while it is shorter than
// the longest mark it could still become.
Mark MarkAt(std::string_view start);

std::size_t LengthOf(Mark mark);

// UTF-16 bytes in the given order into units. False when the bytes are no
// UTF-16 (an odd byte at the end, a lone surrogate); `text` then holds the
// units before the fault.
bool DecodeUtf16(std::string_view bytes, bool bigEndian, std::u16string& text);

std::string EncodeUtf16(std::u16string_view text, bool bigEndian);

// Strict UTF-8 (no overlong form, no surrogate, nothing past U+10FFFF) into
// units, the same on every platform. False at the first fault; `text` then
// holds the units before it.
bool DecodeUtf8(std::string_view bytes, std::u16string& text);

// True when the bytes hold at least one byte above 0x7F and are valid
// UTF-8 throughout, as DecodeUtf8 takes it: a text of any length in another
// encoding rarely is.
bool LooksLikeUtf8(std::string_view bytes);

} // namespace httpsms::cli
