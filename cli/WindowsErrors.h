#pragma once
// The system's words for a Windows error number, as the command line's
// messages quote them.

#include <string>
#include <windows.h>

namespace httpsms::cli {

// Without the closing full stop and line break the system puts there.
std::string SystemReason(DWORD error);

} // namespace httpsms::cli
