#include "cli/Interrupt.h"
#include "cli/InterruptWait.h"

#include <algorithm>
#include <atomic>
#include <windows.h>

namespace httpsms::cli {
namespace {

std::atomic<bool> g_interrupted{false};
HANDLE g_wake = nullptr;

// Windows ends the process once the handler of a closing console returns
// (or after about 5 s); the run needs that time to give up its exchange,
// log it and save.
constexpr DWORD kCloseGrace = 4500;

BOOL WINAPI RecordInterrupt(DWORD event) {
    g_interrupted.store(true);
    if (g_wake != nullptr) {
        SetEvent(g_wake);
    }
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        Sleep(kCloseGrace);
    }
    return TRUE;
}

} // namespace

// Ctrl-C, Ctrl-Break and closing the console window, as SIGINT and SIGTERM
// are on Linux.
void InstallInterruptHandlers() {
    g_wake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(RecordInterrupt, TRUE);
}

bool Interrupted() {
    return g_interrupted.load();
}

// Windows has no SIGHUP, and SIGQUIT's Ctrl-\ is no console event.
int InterruptedStatus() {
    return 130;
}

bool WaitForInterrupt(std::chrono::milliseconds limit) {
    if (Interrupted() || g_wake == nullptr) {
        return Interrupted();
    }
    WaitForSingleObject(g_wake, static_cast<DWORD>(std::max<long long>(limit.count(), 0)));
    return Interrupted();
}

bool WaitForHandleOrInterrupt(HANDLE handle) {
    for (;;) {
        if (Interrupted()) {
            return true;
        }
        const HANDLE waits[2] = {handle, g_wake};
        const DWORD woke =
            WaitForMultipleObjects(g_wake != nullptr ? 2 : 1, waits, FALSE, INFINITE);
        if (Interrupted()) {
            return true;
        }
        if (woke == WAIT_OBJECT_0) {
            return false;
        }
        if (woke == WAIT_FAILED) {
            return Interrupted();
        }
    }
}

// No wait of its own: a pipe's handle cannot be waited on, and a read from
// the console returns at Ctrl-C by itself, so the read that follows finds
// the interrupt.
bool WaitForInputOrInterrupt(int) {
    return Interrupted();
}

} // namespace httpsms::cli
