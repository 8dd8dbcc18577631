/*
 * Talks to the user through /dev/tty, so a prompt works while standard input and output are
 * redirected. The constructor opens the descriptor, EchoOff saves the mode before changing it, and
 * the destructor puts that mode back before closing.
 */
#include "cli/Interrupt.h"
#include "cli/Passwords.h"
#include "cli/Terminal.h"
#include "sending/Secrets.h"

#include <cerrno>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace httpsms::cli {

struct Terminal::State {
    int fd = -1;
    termios saved{};
    bool echoOff = false;
};

Terminal::Terminal() : m_state(std::make_unique<State>()) {
    m_state->fd = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
}

Terminal::~Terminal() {
    if (m_state->echoOff) {
        ::tcsetattr(m_state->fd, TCSAFLUSH, &m_state->saved);
    }
    if (m_state->fd >= 0) {
        ::close(m_state->fd);
    }
}

bool Terminal::Open() const {
    return m_state->fd >= 0;
}

void Terminal::Write(const std::string& text) const {
    [[maybe_unused]] const ssize_t written = ::write(m_state->fd, text.data(), text.size());
}

void Terminal::EchoOff() {
    if (::tcgetattr(m_state->fd, &m_state->saved) == 0) {
        termios quiet = m_state->saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        quiet.c_lflag |= ECHONL;
        // Set only when the mode was both saved and changed, so the destructor never restores a
        // mode that was not read.
        m_state->echoOff = ::tcsetattr(m_state->fd, TCSAFLUSH, &quiet) == 0;
    }
}

// Ended by anything but Enter, the prompt's line is ended here, since the
// terminal echoes no line break for it.
std::string Terminal::ReadLine() const {
    std::string line;
    for (;;) {
        char byte = 0;
        const ssize_t count =
            WaitForInputOrInterrupt(m_state->fd) ? -1 : ::read(m_state->fd, &byte, 1);
        // Tested before EINTR, or an interrupting signal would just restart the wait. What was
        // typed is wiped before the throw.
        if (Interrupted()) {
            Write("\n");
            WipeSecret(line);
            throw InterruptedBeforeSending{};
        }
        if (count < 0 && errno == EINTR) {
            continue;
        }
        // End of input or a read error returns what was typed so far.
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

bool TerminalAvailable() {
    const int fd = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

} // namespace httpsms::cli
