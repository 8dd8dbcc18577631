#include "cli/Passwords.h"

#include "cli/InputFiles.h"
#include "cli/Interrupt.h"
#include "cli/UsageError.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace httpsms::cli {
namespace {

std::string FirstLine(const std::string& bytes) {
    return bytes.substr(0, bytes.find_first_of("\r\n"));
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
    std::string ReadLine() const {
        std::string line;
        for (;;) {
            char byte = 0;
            const ssize_t count = ::read(m_fd, &byte, 1);
            if (Interrupted()) {
                throw InterruptedBeforeSending{};
            }
            if (count < 0 && errno == EINTR) {
                continue;
            }
            if (count <= 0 || byte == '\n') {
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
        password.bytes = FirstLine(ReadInputFile(*source.file));
        password.placeName = "the password in " + *source.file;
        return password;
    }
    if (const char* value = std::getenv(source.environmentName)) {
        password.bytes = value;
        password.placeName = std::string("the password from ") + source.environmentName;
        return password;
    }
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
