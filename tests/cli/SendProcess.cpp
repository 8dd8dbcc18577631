#include "tests/cli/SendProcess.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace httpsms::cli {
namespace {

struct Pipe {
    int read = -1;
    int write = -1;
    Pipe() {
        int ends[2];
        // Close-on-exec keeps the child from inheriting these ends; the dup2 copies on 0 to 2 lose
        // the flag and stay. A child holding the writing end of its own input would never see end
        // of file.
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe failed");
        }
        read = ends[0];
        write = ends[1];
    }
};

// The pointers lead into the strings, so `texts` must outlive them unchanged. The closing null
// marks the end of the list for posix_spawn.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

SendProcess::SendProcess(const ProcessSetup& setup) {
    Pipe in, out, err;
    if (setup.errorOnTerminal) {
        ::close(err.read);
        ::close(err.write);
        winsize size{};
        size.ws_row = 24;
        size.ws_col = setup.terminalColumns;
        if (::openpty(&err.read, &err.write, nullptr, nullptr, &size) != 0) {
            throw std::runtime_error("openpty failed");
        }
        ::fcntl(err.read, F_SETFD, FD_CLOEXEC);
        ::fcntl(err.write, F_SETFD, FD_CLOEXEC);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (setup.closeInput) {
        posix_spawn_file_actions_addclose(&actions, STDIN_FILENO);
    } else {
        posix_spawn_file_actions_adddup2(&actions, in.read, STDIN_FILENO);
    }
    if (setup.outputFile.empty()) {
        posix_spawn_file_actions_adddup2(&actions, out.write, STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, setup.outputFile.c_str(),
                                         O_WRONLY, 0);
    }
    posix_spawn_file_actions_adddup2(&actions, err.write, STDERR_FILENO);
    posix_spawn_file_actions_addchdir_np(&actions, setup.directory.c_str());
    int terminalSide = -1;
    if (setup.askingTerminal) {
        if (::openpty(&m_terminal, &terminalSide, nullptr, nullptr, nullptr) != 0) {
            throw std::runtime_error("openpty failed");
        }
        ::fcntl(m_terminal, F_SETFD, FD_CLOEXEC);
        ::fcntl(terminalSide, F_SETFD, FD_CLOEXEC);
        // Opened after the new session began and without O_NOCTTY, it
        // becomes the session's controlling terminal: the program's /dev/tty.
        posix_spawn_file_actions_addopen(&actions, 3, ::ptsname(m_terminal), O_RDWR, 0);
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK);

    std::vector<std::string> arguments = setup.program;
    if (arguments.empty()) {
        arguments.push_back(HTTPSMS_SEND_PROGRAM);
    }
    if (setup.addressSpace != 0) {
        arguments.insert(arguments.begin(),
                         {"/usr/bin/prlimit", "--as=" + std::to_string(setup.addressSpace), "--"});
    }
    arguments.insert(arguments.end(), setup.arguments.begin(), setup.arguments.end());
    // The row's own LC_ALL or TZ in place of these.
    std::vector<std::string> environment;
    for (const char* fixed : {"LC_ALL=C.UTF-8", "TZ=UTC"}) {
        const std::string name = std::string(fixed).substr(0, std::string(fixed).find('=') + 1);
        if (std::none_of(setup.environment.begin(), setup.environment.end(),
                         [&](const std::string& entry) { return entry.starts_with(name); })) {
            environment.push_back(fixed);
        }
    }
    environment.insert(environment.end(), setup.environment.begin(), setup.environment.end());
    const int failed = posix_spawn(&m_pid, arguments[0].c_str(), &actions, &attributes,
                                   Pointers(arguments).data(), Pointers(environment).data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(in.read);
    ::close(out.write);
    ::close(err.write);
    if (terminalSide >= 0) {
        ::close(terminalSide);
    }
    if (failed != 0) {
        ::close(in.write);
        throw std::runtime_error("posix_spawn failed");
    }
    // Small inputs only: they fit the pipe, so this cannot block.
    [[maybe_unused]] const ssize_t written =
        ::write(in.write, setup.input.data(), setup.input.size());
    if (setup.holdInput) {
        m_in = in.write;
    } else {
        ::close(in.write);
    }
    m_out = out.read;
    m_err = err.read;
}

SendProcess::~SendProcess() {
    // Still positive when Finish was not called, as after an exception in a test. The kill comes
    // first, or Finish could wait on a child that never ends.
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        Finish();
    }
}

// Only before Finish: that resets m_pid to -1, which kill takes as every process the caller may
// signal.
void SendProcess::Signal(int signal) const {
    ::kill(m_pid, signal);
}

void SendProcess::AnswerTerminal(const std::string& prompt, const std::string& answer) {
    // Searches all text seen so far, so a prompt split over two reads is found. A prompt that
    // already appeared matches at once, without a new read.
    while (m_terminalSeen.find(prompt) == std::string::npos) {
        char buffer[256];
        const ssize_t count = ::read(m_terminal, buffer, sizeof buffer);
        if (count <= 0) {
            throw std::runtime_error("the terminal closed before \"" + prompt + "\"");
        }
        m_terminalSeen.append(buffer, static_cast<std::size_t>(count));
    }
    [[maybe_unused]] const ssize_t written = ::write(m_terminal, answer.data(), answer.size());
}

bool SendProcess::Settled() const {
    std::ifstream stat("/proc/" + std::to_string(m_pid) + "/stat");
    std::string pid, name, state;
    stat >> pid >> name >> state;
    // The third field is the state, provided the name holds no blank. For a process already reaped
    // the file is missing, the state stays empty and the result is true.
    return state != "R" && state != "D";
}

ProcessResult SendProcess::Finish() {
    ProcessResult result;
    result.terminal = m_terminalSeen;
    pollfd streams[3] = {{m_out, POLLIN, 0}, {m_err, POLLIN, 0}, {m_terminal, POLLIN, 0}};
    std::string* texts[3] = {&result.out, &result.err, &result.terminal};
    // poll skips negative descriptors, so an absent terminal needs only to be left out of the
    // count.
    int open = m_terminal >= 0 ? 3 : 2;
    while (open > 0) {
        // All streams are watched together: reading one to its end first could leave the child
        // blocked on another that is full.
        if (::poll(streams, 3, -1) < 0 && errno != EINTR) {
            break;
        }
        for (int i = 0; i < 3; ++i) {
            if (streams[i].fd < 0 || streams[i].revents == 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t count = ::read(streams[i].fd, buffer, sizeof buffer);
            if (count > 0) {
                texts[i]->append(buffer, static_cast<std::size_t>(count));
            } else if (count < 0 && errno == EINTR) {
                continue;
            } else { // a terminal's reader gets EIO once the last writer is gone
                // The echo setting has to be asked for before the descriptor is closed.
                if (streams[i].fd == m_terminal) {
                    termios settings{};
                    result.terminalEchoes =
                        ::tcgetattr(m_terminal, &settings) == 0 && (settings.c_lflag & ECHO) != 0;
                }
                ::close(streams[i].fd);
                streams[i].fd = -1;
                --open;
            }
        }
    }
    if (m_in >= 0) {
        ::close(m_in);
        m_in = -1;
    }
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_pid = -1;
    // Follows the shell's convention: a process ended by SIGINT, signal 2, gives 130.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

} // namespace httpsms::cli
