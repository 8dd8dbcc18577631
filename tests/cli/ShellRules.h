#pragma once
// What --help's examples must and must not hold to be typed as they stand
// in the platform's shell: sh on Linux, cmd.exe on Windows.

#include <string>
#include <vector>

namespace httpsms::cli {

struct ShellRules {
    std::vector<std::string> required;  // e.g. the shell's line continuation
    std::vector<std::string> forbidden; // what the other shell reads otherwise
};

ShellRules HelpShellRules();

} // namespace httpsms::cli
