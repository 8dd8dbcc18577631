#pragma once
// What the progress line needs to know of the stream it is drawn on.

#include <cstdio>
#include <string>

namespace httpsms::cli {

bool IsTerminal(std::FILE* stream);

// `text` (in the output encoding) cut to what fits on one line of the
// terminal behind `stream`, leaving its last column free (some terminals
// wrap on it), a wide character counting as two columns.
std::string FitToTerminalLine(std::FILE* stream, const std::string& text);

} // namespace httpsms::cli
