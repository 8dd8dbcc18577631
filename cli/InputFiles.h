#pragma once
// Whole files as bytes, "-" meaning standard input.

#include <string>

namespace httpsms::cli {

// Throws UsageError naming the file and the system's reason, or
// InterruptedBeforeSending when a signal ends the wait for standard input.
std::string ReadInputFile(const std::string& name);

// "standard input" for "-", the name otherwise.
std::string InputFileName(const std::string& name);

} // namespace httpsms::cli
