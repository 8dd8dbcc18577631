#include "tests/sending/OtherInstance.h"

#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace httpsms {

// A fork that opens the file, locks it, tells the test through one pipe and
// waits on another for the word to append.
class OtherInstanceHoldingTheLock::Process {
  public:
    Process(const std::filesystem::path& file, const std::string& bytes) {
        int locked[2];
        int release[2];
        if (::pipe(locked) != 0 || ::pipe(release) != 0) {
            throw std::runtime_error("pipe failed");
        }
        m_child = ::fork();
        if (m_child == 0) {
            const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            const bool ok = fd >= 0 && ::flock(fd, LOCK_EX) == 0;
            char byte = ok ? 'y' : 'n';
            bool appended =
                ::write(locked[1], &byte, 1) == 1 && ok && ::read(release[0], &byte, 1) == 1 &&
                ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
            ::_exit(appended ? 0 : 1);
        }
        ::close(locked[1]);
        ::close(release[0]);
        m_release = release[1];
        char byte = 0;
        m_locked = ::read(locked[0], &byte, 1) == 1 && byte == 'y';
        ::close(locked[0]);
    }
    ~Process() { Release(); }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool Locked() const { return m_locked; }

    bool Release() {
        if (m_child <= 0) {
            return m_appended;
        }
        const char go = 'g';
        [[maybe_unused]] const ssize_t sent = ::write(m_release, &go, 1);
        ::close(m_release);
        int status = 0;
        ::waitpid(m_child, &status, 0);
        m_child = 0;
        m_appended = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        return m_appended;
    }

  private:
    pid_t m_child = -1;
    int m_release = -1;
    bool m_locked = false;
    bool m_appended = false;
};

OtherInstanceHoldingTheLock::OtherInstanceHoldingTheLock(const std::filesystem::path& file,
                                                         std::string bytes)
    : m_process(std::make_unique<Process>(file, bytes)) {}

OtherInstanceHoldingTheLock::~OtherInstanceHoldingTheLock() = default;

bool OtherInstanceHoldingTheLock::Locked() const {
    return m_process->Locked();
}

bool OtherInstanceHoldingTheLock::Release() {
    return m_process->Release();
}

} // namespace httpsms
