#include "cli/Interrupt.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace httpsms::cli {
namespace {

// SIGQUIT (Ctrl-\) too: its default, a core dump, would skip the save of the
// log and the retry files, and a shell's background job starts with it
// ignored, so Ctrl-\ would do nothing at all.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM};

std::atomic<int> g_firstSignal{0};
int g_wakeRead = -1;
int g_wakeWrite = -1;

extern "C" void RecordInterrupt(int signal) {
    // write() may change errno, and the code the signal broke into may be about to read it.
    const int savedErrno = errno;
    int none = 0;
    // Succeeds only while the flag is still 0, so SIGHUP followed by SIGTERM keeps SIGHUP and its
    // status 129.
    g_firstSignal.compare_exchange_strong(none, signal);
    if (g_wakeWrite >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(g_wakeWrite, &byte, 1);
    }
    errno = savedErrno;
}

struct sigaction Recording() {
    struct sigaction action {};
    action.sa_handler = RecordInterrupt;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a read from the terminal must return to look at the flag.
    action.sa_flags = 0;
    return action;
}

} // namespace

void InstallInterruptHandlers() {
    int ends[2];
    // The pipe is made before the handlers are set, so a handler set here finds it ready.
    // Non-blocking ends keep the handler from hanging on a full pipe; the lost byte does not
    // matter, as a full pipe is readable anyway.
    if (g_wakeRead < 0 && ::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
        g_wakeRead = ends[0];
        g_wakeWrite = ends[1];
    }
    const struct sigaction action = Recording();
    for (const int signal : kStopSignals) {
        ::sigaction(signal, &action, nullptr);
    }
    std::signal(SIGPIPE, SIG_IGN);
}

bool Interrupted() {
    return g_firstSignal.load() != 0;
}

int InterruptedStatus() {
    // The statuses follow the shell's 128 plus the signal number, except that the default gives
    // SIGINT's 130 to the remaining signals too.
    switch (g_firstSignal.load()) {
    case SIGHUP:
        return 129;
    case SIGQUIT:
        return 131;
    default:
        return 130;
    }
}

bool WaitForInterrupt(std::chrono::milliseconds limit) {
    if (Interrupted()) {
        return true;
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // Rounded up: a wait cut to whole milliseconds would end early.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return Interrupted();
        }
        // Without the pipe a signal still cuts the wait short, through EINTR.
        pollfd wake{g_wakeRead, POLLIN, 0};
        const int ready = ::poll(&wake, g_wakeRead >= 0 ? 1 : 0, static_cast<int>(left.count()));
        if (ready > 0 || Interrupted()) {
            return Interrupted();
        }
    }
}

} // namespace httpsms::cli

namespace httpsms::cli {

bool WaitForInputOrInterrupt(int fd) {
    for (;;) {
        if (Interrupted()) {
            return true;
        }
        // Without the pipe only the first entry is passed, and a signal is noticed when it makes
        // poll fail with EINTR.
        pollfd waits[2] = {{fd, POLLIN, 0}, {g_wakeRead, POLLIN, 0}};
        const int ready = ::poll(waits, g_wakeRead >= 0 ? 2 : 1, -1);
        if (Interrupted()) {
            return true;
        }
        // Any event counts, not just POLLIN: a hang-up or an error also means that read() will
        // return at once and tell the caller which it was.
        if (ready > 0 && waits[0].revents != 0) {
            return false;
        }
    }
}

} // namespace httpsms::cli
