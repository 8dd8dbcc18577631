#pragma once
// How the command line's reports word counts and lengths of time, the same
// in the check, the progress line and the summary.

#include <chrono>
#include <cstddef>
#include <string>

namespace httpsms::cli {

// "1 line", "2 lines".
std::string Counted(std::size_t count, const char* one, const char* many);

// "3 s", "2 min 05 s", "1 h 02 min", to the nearest second: a run of
// 14.6 s took "15 s", not "14 s".
std::string FormatDuration(std::chrono::milliseconds length);

} // namespace httpsms::cli
