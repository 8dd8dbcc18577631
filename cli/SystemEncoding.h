#pragma once
// The encoding the system gives text in when nothing else is said: the
// locale's codeset on Linux, the ANSI code page on Windows.

#include <string>

namespace httpsms::cli {

std::string SystemCodeset();

// What arguments and variables are read in when --encoding names UTF-16,
// which no argument can be: the system's codeset on Linux; on Windows,
// where arguments are UTF-16 already, the UTF-8 they are then put into.
std::string ArgumentCodesetBesideUtf16Files();

} // namespace httpsms::cli
