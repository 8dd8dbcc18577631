#include "tests/cli/ShellRules.h"

namespace httpsms::cli {

// In cmd.exe a single quote is a character of the argument, "\" at a line's
// end is none of its continuation, "~" no home folder, and no exit status
// comes from a signal.
ShellRules HelpShellRules() {
    return {{" ^\n", "\"%USERPROFILE%\\", "-m \"Meeting at 3\"", "130 Ctrl-C"},
            {" \\\n", "~/", "$'", "'Meeting", "SIG", "cut -d", "/srv"}};
}

} // namespace httpsms::cli
