#include "cli/StandardStreams.h"

#include <windows.h>

namespace httpsms::cli {
namespace {

bool g_inputClosed = false;

} // namespace

// A handle Windows did not give stays without a stand-in: the C runtime
// already fails every write to it, and no file the program opens can take
// its place, as a descriptor number can on Linux.
void HoldClosedStandardStreams() {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    g_inputClosed = input == nullptr || input == INVALID_HANDLE_VALUE;
}

bool StandardInputClosed() {
    return g_inputClosed;
}

} // namespace httpsms::cli
