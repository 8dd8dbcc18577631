#pragma once
// The command line as the options parser takes it: each argument as bytes
// in the encoding arguments are read in, and the file names among them
// back as the system's paths.

#include <filesystem>
#include <string>
#include <vector>

namespace httpsms::cli {

// Linux gives the bytes as they are. Windows gives UTF-16, which is put into
// the code page of --encoding (the ANSI code page without one); throws
// UsageError naming the character an argument holds that the code page
// lacks, rather than letting the system write a silent "?".
std::vector<std::string> CommandArguments(int argc, char** argv);

// A file name from the command line.
std::filesystem::path PathOfArgument(const std::string& name);

} // namespace httpsms::cli
