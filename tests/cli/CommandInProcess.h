#pragma once
// httpsms-send run inside the test process, through RunCommand with a short
// pause: what a process row is set up with (arguments, a bare environment of
// the program's variables, a working directory, standard input), with the
// standard streams redirected for the run and put back afterwards. For rows
// about what the run does; signals, exit statuses of a real process and the
// terminal are for SendProcess and the shipped program.

#include "tests/cli/SendProcess.h"

#include <chrono>

namespace httpsms::cli {

// `setup.closeInput`, `askingTerminal` and `holdInput` are a process's
// matter and not taken here.
ProcessResult RunCommandInProcess(const ProcessSetup& setup,
                                  std::chrono::milliseconds pause = std::chrono::milliseconds(1));

} // namespace httpsms::cli
