#pragma once
// A real server program started by a test: its own process group, its output
// in a file, stopped by pid (SIGTERM, then SIGKILL) and always reaped.

#include <chrono>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace httpsms {

class PeerProcess {
  public:
    // Starts argv[0] (an absolute path) with `argv`, no shell, stdin from
    // /dev/null, stdout and stderr appended to `outputFile`. Throws
    // std::runtime_error when the fork or the exec fails.
    PeerProcess(std::vector<std::string> argv, const std::filesystem::path& outputFile);
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    pid_t Pid() const { return m_pid; }

    // False once the process has exited (it is then reaped).
    bool Running();

    // SIGTERM, up to `grace` for it to exit, then SIGKILL to its group.
    void Stop(std::chrono::milliseconds grace = std::chrono::milliseconds{5000});

    // "exited with status N" / "killed by signal N" once it has ended.
    std::string EndDescription() const;

  private:
    pid_t m_pid = -1;
    int m_waitStatus = 0;
    bool m_reaped = false;
};

// Waits until 127.0.0.1:`port` accepts a TCP connection. Throws
// std::runtime_error when `process` ends first or `limit` passes.
void WaitUntilAccepting(int port, PeerProcess& process, std::chrono::milliseconds limit);

// The first of the usual program folders that holds `name`; empty when none.
std::filesystem::path FindProgram(const std::string& name);

} // namespace httpsms
