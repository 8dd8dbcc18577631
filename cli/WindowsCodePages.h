#pragma once
// The Windows code page an encoding name stands for, and UTF-16 put into
// one without a silent "?".

#include <optional>
#include <string>
#include <string_view>
#include <windows.h>

namespace httpsms::cli {

// "utf-8", "big5", "cp950", "windows-1252" and the like (UTF-8 for the
// UTF-16 names, which only files can be in); the ANSI code page for a name
// the system does not know.
UINT CodePageOfEncoding(std::string_view name);

// nullopt, and `missing` set to the first such character, when the code
// page lacks a character of `text`.
std::optional<std::string> ToCodePage(UINT codePage, std::wstring_view text, char32_t& missing);

std::wstring FromCodePage(UINT codePage, std::string_view bytes);

} // namespace httpsms::cli
