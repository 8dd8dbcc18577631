#pragma once
// What the window program's entry runs its window in.

#include <functional>

namespace httpsms::win32 {

// Runs `body` and returns its status; nothing it throws ends in
// std::terminate. A std::exception (a Failure among them) is shown by the
// error display, over no window since the window may be gone or never made,
// and any exception ends the program with status 1.
int RunShowingFailures(const std::function<int()>& body);

} // namespace httpsms::win32
