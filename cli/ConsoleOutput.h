#pragma once
// Windows only. Output that would reach a console goes there as UTF-16 by
// WriteConsoleW, so it reads right whatever the console's code page; what
// is redirected keeps the bytes the program writes.

#include <cstdio>
#include <string_view>
#include <windows.h>

namespace httpsms::cli {

// How many bytes at the start of `bytes` end on a character boundary of
// the code page: what comes after waits for the rest of its character.
std::size_t WholeCharacters(UINT codePage, std::string_view bytes);

// The handle `stream` was started with: the console's, when its writes go
// there through the relay.
HANDLE OriginalHandleOf(std::FILE* stream);

} // namespace httpsms::cli
