/*
 * Reads a whole file or standard input into one string with plain descriptors. Each read is
 * preceded by WaitForInputOrInterrupt, so a signal can end even a wait for input that never comes.
 * Only a descriptor opened here is closed, and that happens on every way out; standard input stays
 * open.
 */
#include "cli/InputFiles.h"
#include "cli/Interrupt.h"
#include "cli/StandardStreams.h"
#include "cli/UsageError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace httpsms::cli {

std::string InputFileName(const std::string& name) {
    return name == "-" ? "standard input" : name;
}

std::string ReadInputFile(const std::string& name) {
    const bool standardInput = name == "-";
    if (standardInput && StandardInputClosed()) {
        throw UsageError("cannot read standard input: standard input is closed");
    }
    const int fd = standardInput ? STDIN_FILENO : ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw UsageError("cannot read " + name + ": " + std::strerror(errno));
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        // An interrupted wait is turned into a failed read, so one branch below handles both.
        // errno may then be stale, which is why that branch asks Interrupted() as well.
        const ssize_t count = WaitForInputOrInterrupt(fd) ? -1 : ::read(fd, buffer, sizeof buffer);
        if (count < 0 && (errno == EINTR || Interrupted())) {
            if (Interrupted()) {
                if (!standardInput) {
                    ::close(fd);
                }
                throw InterruptedBeforeSending{};
            }
            // A signal that was not recorded as a stop only cut the read short, and nothing is
            // lost by reading again.
            continue;
        }
        if (count < 0) {
            // Kept before close(), which may set errno itself.
            const int error = errno;
            if (!standardInput) {
                ::close(fd);
            }
            throw UsageError("cannot read " + InputFileName(name) + ": " + std::strerror(error));
        }
        // Zero bytes is the end of the input; an empty file therefore gives an empty string, not
        // an error.
        if (count == 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
    if (!standardInput) {
        ::close(fd);
    }
    return bytes;
}

} // namespace httpsms::cli
