#include "tests/cli/ShellRules.h"

namespace httpsms::cli {

ShellRules HelpShellRules() {
    return {{" \\\n", "~/", "$'", "SIGQUIT"}, {"%USERPROFILE%", " ^\n", "Ctrl-Break"}};
}

} // namespace httpsms::cli
