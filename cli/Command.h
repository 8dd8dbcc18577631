#pragma once
// httpsms-send from its arguments to its exit status.

#include "cli/CommandRun.h"

namespace httpsms::cli {

int RunCommand(int argc, char** argv, const RunSettings& settings);

} // namespace httpsms::cli
