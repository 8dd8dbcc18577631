#pragma once
// Windows only: a wait on a console's input that Ctrl-C ends at once.

#include <windows.h>

namespace httpsms::cli {

// Waits until `handle` is signalled (a console input with events to read);
// true when an interrupt came first, or had come.
bool WaitForHandleOrInterrupt(HANDLE handle);

} // namespace httpsms::cli
