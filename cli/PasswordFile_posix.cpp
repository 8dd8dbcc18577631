#include "cli/FirstLine.h"
#include "cli/InputFiles.h"
#include "cli/Interrupt.h"
#include "cli/PasswordFile.h"
#include "cli/StandardStreams.h"
#include "cli/UsageError.h"
#include "sending/FileDescriptor.h"
#include "sending/Secrets.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace httpsms::cli {
namespace {

// ssh's rule for a key file: a password others may read is no secret, and
// one others may write can be swapped for theirs. Still used, since a run
// that was meant to go out should not stop for it.
void WarnWhenOthersMayReadOrWrite(int fd, const std::string& name) {
    // Asked of the open descriptor rather than the name, so the mode belongs to the very file that
    // is read. Devices and pipes are passed over, and so is a failed fstat. Mode 640 warns because
    // the group may read; 600 and 700 do not.
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
        (status.st_mode & (S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH)) != 0) {
        std::fprintf(stderr,
                     "httpsms-send: warning: other users may read or write %s (mode %03o); "
                     "chmod 600 %s\n",
                     name.c_str(), static_cast<unsigned>(status.st_mode & 0777), name.c_str());
    }
}

} // namespace

std::string ReadPasswordLine(const std::string& name) {
    const bool standardInput = name == "-";
    if (standardInput && StandardInputClosed()) {
        throw UsageError("cannot read the password from standard input: standard input is "
                         "closed");
    }
    FileDescriptor opened(standardInput ? -1 : ::open(name.c_str(), O_RDONLY | O_CLOEXEC));
    const int fd = standardInput ? STDIN_FILENO : opened.Get();
    if (fd < 0) {
        throw UsageError("cannot read " + name + ": " + std::strerror(errno));
    }
    if (!standardInput) {
        WarnWhenOthersMayReadOrWrite(fd, name);
    }
    FirstLine first;
    std::string& line = first.Bytes();
    char byte = 0;
    for (;;) {
        const ssize_t count = WaitForInputOrInterrupt(fd) ? -1 : ::read(fd, &byte, 1);
        if (count < 0 && (errno == EINTR || Interrupted())) {
            if (Interrupted()) {
                WipeSecret(line);
                throw InterruptedBeforeSending{};
            }
            continue;
        }
        if (count < 0) {
            const int error = errno;
            WipeSecret(line);
            throw UsageError("cannot read " + InputFileName(name) + ": " + std::strerror(error));
        }
        if (count == 0 || !first.Take(byte)) {
            return std::move(line);
        }
        if (first.Longer(kMaxPasswordLine)) {
            WipeSecret(line);
            throw UsageError("the first line of " + InputFileName(name) + " is longer than " +
                             std::to_string(kMaxPasswordLine) + " bytes: no password file");
        }
    }
}

} // namespace httpsms::cli
