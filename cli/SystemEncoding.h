#pragma once
// The encoding the system gives text in when nothing else is said: the
// locale's codeset on Linux, the ANSI code page on Windows.

#include <string>

namespace httpsms::cli {

std::string SystemCodeset();

} // namespace httpsms::cli
