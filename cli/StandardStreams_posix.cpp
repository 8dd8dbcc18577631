#include "cli/StandardStreams.h"

#include <cerrno>
#include <fcntl.h>
#include <initializer_list>
#include <unistd.h>

namespace httpsms::cli {
namespace {

bool g_inputClosed = false;

bool IsClosed(int fd) {
    return ::fcntl(fd, F_GETFD) == -1 && errno == EBADF;
}

} // namespace

void HoldClosedStandardStreams() {
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (!IsClosed(fd)) {
            continue;
        }
        if (fd == STDIN_FILENO) {
            g_inputClosed = true;
        }
        // Read-only, so that a write to a closed output fails as it would
        // have, instead of vanishing.
        const int standIn = ::open("/dev/null", O_RDONLY);
        if (standIn >= 0 && standIn != fd) {
            ::dup2(standIn, fd);
            ::close(standIn);
        }
    }
}

bool StandardInputClosed() {
    return g_inputClosed;
}

bool ConsoleOutputWritten() {
    return true;
}

} // namespace httpsms::cli
