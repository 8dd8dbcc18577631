#pragma once
// The command line as the options parser takes it: each argument as bytes
// in the encoding arguments are read in, and the file names among them
// back as the system's paths; the environment's values in that encoding too.

#include <filesystem>
#include <optional>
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

// A path, and a file name from the command line, as the output shows them:
// in the output's encoding, like every other text printed. On Linux their
// bytes as they are; on Windows through the ANSI code page (which the
// console relay shows as UTF-16), a character it lacks as "?", never the
// UTF-8 bytes std::filesystem gives.
std::string ShownPath(const std::filesystem::path& path);
std::string ShownName(const std::string& name);

// The variable's value, nullopt when it is not set. On Windows, from the
// UTF-16 environment into the arguments' code page (after CommandArguments);
// a character that code page lacks is refused with UsageError naming the
// variable, never the value.
std::optional<std::string> EnvironmentValue(const char* name);

} // namespace httpsms::cli
