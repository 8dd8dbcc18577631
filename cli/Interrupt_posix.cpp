#include "cli/Interrupt.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace httpsms::cli {
namespace {

std::atomic<bool> g_interrupted{false};
int g_wakeRead = -1;
int g_wakeWrite = -1;

extern "C" void RecordInterrupt(int) {
    const int savedErrno = errno;
    g_interrupted.store(true);
    if (g_wakeWrite >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(g_wakeWrite, &byte, 1);
    }
    errno = savedErrno;
}

} // namespace

void InstallInterruptHandlers() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
        g_wakeRead = ends[0];
        g_wakeWrite = ends[1];
    }
    struct sigaction action {};
    action.sa_handler = RecordInterrupt;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a read from the terminal must return to look at the flag.
    action.sa_flags = 0;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

bool Interrupted() {
    return g_interrupted.load();
}

bool WaitForInterrupt(std::chrono::milliseconds limit) {
    if (Interrupted()) {
        return true;
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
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
