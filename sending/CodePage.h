#pragma once
// Code page 950 at the edges of the program, by ICU's "windows-950" table
// (ICU's "cp950" alias is a different, IBM table). The core itself converts
// nothing; the window converts its fields on the way in and status texts on
// the way out, and the result codes compare texts case-insensitively.

#include "sending/EncodeCodePage950Result.h"
#include "sending/Failure.h"
#include "sending/Text.h"

#include <optional>
#include <string>
#include <string_view>

namespace httpsms {

EncodeCodePage950Result EncodeCodePage950(std::u16string_view text);

// For text that must keep its shape rather than be refused (a locale's pieces
// of a time stamp): each character code page 950 cannot represent becomes "?".
Text EncodeCodePage950Replacing(std::u16string_view text);

// Bytes that are not valid code page 950 come out as U+FFFD.
std::u16string DecodeCodePage950(std::string_view bytes);

// Other character sets, by the name ICU or glibc gives them (a locale's
// codeset, a command line's --encoding), opened afresh for each call.
bool IsKnownCharacterSet(const char* name);

// Bytes in the set `name`. nullopt when ICU knows no such set or the bytes
// are not valid in it.
std::optional<std::u16string> DecodeCharacterSet(const char* name, std::string_view bytes);

// The same, keeping what came before a fault: false when the set is unknown
// or the bytes are not valid in it, and `text` then holds the valid part
// before the first invalid byte, for a message that says where it is.
bool DecodeCharacterSet(const char* name, std::string_view bytes, std::u16string& text);

// Into the set `name`; each character it cannot represent becomes "?".
// Throws Failure when ICU knows no such set.
std::string EncodeCharacterSetReplacing(const char* name, std::u16string_view text);

// Case-insensitive equality of two code page 950 texts by the case rules of
// every script: ASCII A-Z equal a-z, other scripts by ICU's case folding.
// Nothing is trimmed.
bool EqualsIgnoringUnicodeCase(std::string_view left, std::string_view right);

} // namespace httpsms
