#include "cli/Passwords.h"

#include "cli/InputFiles.h"
#include "cli/Interrupt.h"
#include "cli/StandardStreams.h"
#include "cli/UsageError.h"
#include "sending/FileDescriptor.h"
#include "sending/Secrets.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace httpsms::cli {
namespace {

constexpr std::size_t kMaxPasswordLine = 4096;

// ssh's rule for a key file: a password others may read is no secret, and
// one others may write can be swapped for theirs. Still used, since a run
// that was meant to go out should not stop for it.
void WarnWhenOthersMayReadOrWrite(int fd, const std::string& name) {
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
        (status.st_mode & (S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH)) != 0) {
        std::fprintf(stderr,
                     "httpsms-send: warning: other users may read or write %s (mode %03o); "
                     "chmod 600 %s\n",
                     name.c_str(), static_cast<unsigned>(status.st_mode & 0777), name.c_str());
    }
}

// Up to the first line break and no further: the rest of the file is never
// read, so /dev/zero or a huge file cannot fill memory.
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
    std::string line;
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
        if (count == 0 || byte == '\r' || byte == '\n') {
            return line;
        }
        if (line.size() == kMaxPasswordLine) {
            WipeSecret(line);
            throw UsageError("the first line of " + InputFileName(name) + " is longer than " +
                             std::to_string(kMaxPasswordLine) + " bytes: no password file");
        }
        line += byte;
    }
}

class Terminal {
  public:
    Terminal() : m_fd(::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY)) {}
    ~Terminal() {
        if (m_echoOff) {
            ::tcsetattr(m_fd, TCSAFLUSH, &m_saved);
        }
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    bool Open() const { return m_fd >= 0; }

    void Write(const std::string& text) const {
        [[maybe_unused]] const ssize_t written = ::write(m_fd, text.data(), text.size());
    }

    void EchoOff() {
        if (::tcgetattr(m_fd, &m_saved) == 0) {
            termios quiet = m_saved;
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            quiet.c_lflag |= ECHONL;
            m_echoOff = ::tcsetattr(m_fd, TCSAFLUSH, &quiet) == 0;
        }
    }

    // Up to the line end; a signal ends the wait with InterruptedBeforeSending.
    // Ended by anything but Enter, the prompt's line is ended here, since
    // the terminal echoes no line break for it.
    std::string ReadLine() const {
        std::string line;
        for (;;) {
            char byte = 0;
            const ssize_t count = WaitForInputOrInterrupt(m_fd) ? -1 : ::read(m_fd, &byte, 1);
            if (Interrupted()) {
                Write("\n");
                WipeSecret(line);
                throw InterruptedBeforeSending{};
            }
            if (count < 0 && errno == EINTR) {
                continue;
            }
            if (count <= 0) {
                Write("\n");
                return line;
            }
            if (byte == '\n') {
                return line;
            }
            line += byte;
        }
    }

  private:
    int m_fd;
    termios m_saved{};
    bool m_echoOff = false;
};

} // namespace

bool TerminalAvailable() {
    const int fd = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

bool WouldAskTerminal(const PasswordSource& source) {
    return !source.file && std::getenv(source.environmentName) == nullptr;
}

ReadPassword TakePassword(const PasswordSource& source) {
    ReadPassword password;
    if (source.file) {
        password.bytes = ReadPasswordLine(*source.file);
        password.placeName = "the password in " + *source.file;
        return password;
    }
    if (const char* value = std::getenv(source.environmentName)) {
        password.bytes = value;
        password.placeName = std::string("the password from ") + source.environmentName;
        return password;
    }
    // Ctrl-\ too must find the echo put back: the terminal, made after it,
    // is put back before SIGQUIT may end the program again.
    const QuitRecorded quit;
    Terminal terminal;
    if (!terminal.Open()) {
        throw UsageError(std::string("no password: set ") + source.environmentName +
                         ", give a password file, or run on a terminal to be asked");
    }
    terminal.EchoOff();
    terminal.Write(source.prompt);
    password.bytes = terminal.ReadLine();
    if (password.bytes.ends_with('\r')) {
        password.bytes.pop_back();
    }
    password.placeName = "the password typed";
    password.fromTerminal = true;
    return password;
}

} // namespace httpsms::cli
