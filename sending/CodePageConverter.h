#pragma once
// The platform's converter behind CodePage.h: ICU's "windows-950" table on
// Linux, the system's code page 950 on Windows. CodePage.cpp settles ASCII
// text itself and hands these only text that holds something else.

#include "sending/EncodeCodePage950Result.h"
#include "sending/Text.h"

#include <string>
#include <string_view>

namespace httpsms::converter {

EncodeCodePage950Result EncodeCp950(std::u16string_view text);
Text EncodeCp950Replacing(std::u16string_view text);
// Invalid bytes become U+FFFD.
std::u16string DecodeCp950(std::string_view bytes);
// False when the bytes are not valid code page 950.
bool DecodeCp950Strictly(std::string_view bytes, std::u16string& text);
// Equality by the platform's case folding.
bool EqualFoldingCase(std::u16string_view left, std::u16string_view right);

} // namespace httpsms::converter
