#pragma once
// What the progress line needs to know of the terminal it is drawn on.

#include <cstdio>
#include <string>

namespace httpsms::cli {

bool IsTerminal(std::FILE* stream);

// The columns of the terminal behind `stream`; 80 when it does not say.
std::size_t TerminalColumns(std::FILE* stream);

// A line longer than the terminal wraps, and "\r" then redraws only its
// last row; so the text (in the output's encoding) is cut to the columns
// there are, counting a wide character as two: by wcwidth in the locale's
// codeset on Linux, a double-byte character of the ANSI code page on
// Windows.
std::string FitToColumns(const std::string& text, std::size_t columns);

} // namespace httpsms::cli
