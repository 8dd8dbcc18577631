/*
 * Runs a server program as a child process and waits for it to come up. The constructor forks and
 * execs, WaitUntilAccepting then polls the port while watching the child through Running, and
 * Stop, which the destructor also calls, ends it. Running, Stop and EndDescription share the wait
 * status and the reaped flag: once the child has been collected, its pid is not signalled or
 * waited for again. A failed exec is not reported by the constructor but shows up later as exit
 * status 127.
 */
#include "tests/peers/PeerProcess.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace httpsms {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kPollStep{10};

sockaddr_in LoopbackAddress(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

bool Accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    const sockaddr_in address = LoopbackAddress(port);
    const bool connected =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

// Runs in the child between fork and exec: only async-signal-safe calls.
[[noreturn]] void ExecChild(const std::vector<char*>& argv, int outputFd) {
    ::setpgid(0, 0);
    // A test binary that dies must not leave a server behind.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    const int nullFd = ::open("/dev/null", O_RDONLY);
    if (nullFd >= 0) {
        ::dup2(nullFd, STDIN_FILENO);
    }
    ::dup2(outputFd, STDOUT_FILENO);
    ::dup2(outputFd, STDERR_FILENO);
    ::signal(SIGPIPE, SIG_DFL);
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

} // namespace

PeerProcess::PeerProcess(std::vector<std::string> argv, const std::filesystem::path& outputFile) {
    // Built before the fork because allocating memory is not async-signal-safe in the child. The
    // pointers refer into the by-value argv, which must not change until the exec; execv needs the
    // closing null.
    std::vector<char*> pointers;
    for (auto& argument : argv) {
        pointers.push_back(argument.data());
    }
    pointers.push_back(nullptr);
    // O_CLOEXEC closes this descriptor at exec, while the dup2 copies on stdout and stderr lack
    // the flag and stay open in the server.
    const int outputFd =
        ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (outputFd < 0) {
        throw std::runtime_error("cannot open " + outputFile.string() + ": " +
                                 std::strerror(errno));
    }
    m_pid = ::fork();
    if (m_pid == 0) {
        ExecChild(pointers, outputFd);
    }
    // Saved at once, since close may overwrite errno before the message is built.
    const int forkError = errno;
    ::close(outputFd);
    if (m_pid < 0) {
        throw std::runtime_error("cannot fork for " + argv[0] + ": " + std::strerror(forkError));
    }
}

PeerProcess::~PeerProcess() {
    Stop();
}

bool PeerProcess::Running() {
    // Also keeps Stop from calling kill with -1, which would signal every process the user may
    // signal.
    if (m_reaped || m_pid <= 0) {
        return false;
    }
    const pid_t done = ::waitpid(m_pid, &m_waitStatus, WNOHANG);
    if (done == m_pid || (done < 0 && errno == ECHILD)) {
        m_reaped = true;
    }
    return !m_reaped;
}

void PeerProcess::Stop(std::chrono::milliseconds grace) {
    if (!Running()) {
        return;
    }
    ::kill(m_pid, SIGTERM);
    const auto deadline = Clock::now() + grace;
    while (Running() && Clock::now() < deadline) {
        std::this_thread::sleep_for(kPollStep);
    }
    // Asks once more, so a child that ended during the last sleep is reaped here instead of being
    // killed. The negative pid addresses the process group that ExecChild created with setpgid.
    if (Running()) {
        ::kill(-m_pid, SIGKILL);
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, &m_waitStatus, 0);
        m_reaped = true;
    }
}

std::string PeerProcess::EndDescription() const {
    if (!m_reaped) {
        return "still running";
    }
    if (WIFEXITED(m_waitStatus)) {
        const int status = WEXITSTATUS(m_waitStatus);
        // 127 is what ExecChild passes to _exit when execv returns.
        return status == 127 ? "could not be executed (status 127)"
                             : "exited with status " + std::to_string(status);
    }
    return "killed by signal " + std::to_string(WTERMSIG(m_waitStatus));
}

void WaitUntilAccepting(int port, PeerProcess& process, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    // The port is tried before the deadline is checked, so even a limit of zero gets one attempt.
    while (!Accepts(port)) {
        if (!process.Running()) {
            throw std::runtime_error("it " + process.EndDescription() +
                                     " before accepting on 127.0.0.1:" + std::to_string(port));
        }
        if (Clock::now() >= deadline) {
            throw std::runtime_error("127.0.0.1:" + std::to_string(port) +
                                     " accepted nothing within " + std::to_string(limit.count()) +
                                     " ms");
        }
        std::this_thread::sleep_for(kPollStep);
    }
}

std::filesystem::path FindProgram(const std::string& name) {
    static const std::array<const char*, 4> folders{"/usr/sbin", "/usr/bin", "/sbin", "/bin"};
    for (const char* folder : folders) {
        const std::filesystem::path candidate = std::filesystem::path(folder) / name;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return {};
}

} // namespace httpsms
