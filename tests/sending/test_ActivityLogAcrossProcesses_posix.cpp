// Saves of the log from two processes at once, each of which takes the
// file's lock as another instance of the program does.

#include "sending/ActivityLog.h"
#include "sending/Failure.h"
#include "tests/sending/ActivityLogFixture.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace httpsms {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// Another process that takes the log's lock, as a save of another instance
// does, and appends `bytes` when released.
class OtherProcessHoldingTheLock {
  public:
    OtherProcessHoldingTheLock(const fs::path& file, std::string bytes) {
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
    ~OtherProcessHoldingTheLock() { Release(); }
    OtherProcessHoldingTheLock(const OtherProcessHoldingTheLock&) = delete;
    OtherProcessHoldingTheLock& operator=(const OtherProcessHoldingTheLock&) = delete;

    bool Locked() const { return m_locked; }

    // Lets it append and end, which drops its lock; true when it appended.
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

TEST_F(ActivityLogTest, LockHeldByAnotherProcessFailsTheSaveAndLeavesTheFile) {
    OtherProcessHoldingTheLock other(File(), "theirs\r\n");
    ASSERT_TRUE(other.Locked());
    ActivityLog log(milliseconds{20}, SteppingLockClock());
    log.Append("kept");
    try {
        log.Save(m_dir.Path());
        ADD_FAILURE() << "the save did not wait for the lock";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.Message(), "Cannot create file SMSLog.txt");
        EXPECT_EQ(failure.Kind(), FailureKind::File);
    }
    EXPECT_EQ(m_lockPaused, milliseconds{20}) << "the whole wait, and no more";
    EXPECT_EQ(FileBytes(), "");

    ASSERT_TRUE(other.Release());
    log.Save(m_dir.Path());
    EXPECT_EQ(FileBytes(), "theirs\r\nkept\r\n");
}

// Two instances saving at one moment: the second waits for the first's
// append and follows it.
TEST_F(ActivityLogTest, SaveWaitsWhileAnotherProcessAppends) {
    WriteFileBytes(File(), "old\r\n");
    OtherProcessHoldingTheLock other(File(), "theirs\r\n");
    ASSERT_TRUE(other.Locked());
    ActivityLog log(milliseconds{60000});
    log.Append("ours");
    auto save = std::async(std::launch::async, [&] { log.Save(m_dir.Path()); });
    ASSERT_TRUE(other.Release());
    EXPECT_NO_THROW(save.get());
    EXPECT_EQ(FileBytes(), "old\r\ntheirs\r\nours\r\n");
}

// One process whose saves keep failing (its file size limit is one byte)
// beside another that saves entry after entry: each failed save removes
// only what it wrote itself, never the other's entries.
TEST_F(ActivityLogTest, FailingSavesOfOneProcessNeverCutAnothersEntries) {
    int started[2];
    int stop[2];
    ASSERT_EQ(::pipe(started), 0);
    ASSERT_EQ(::pipe(stop), 0);
    const pid_t failing = ::fork();
    if (failing == 0) {
        ::close(started[0]);
        ::close(stop[1]);
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 1;
        setrlimit(RLIMIT_FSIZE, &limit);
        ::fcntl(stop[0], F_SETFL, O_NONBLOCK);
        ActivityLog log(milliseconds{60000});
        log.Append("failing instance");
        bool allFailed = true;
        char byte = 's';
        for (bool first = true; ::read(stop[0], &byte, 1) < 0; first = false) {
            try {
                log.Save(m_dir.Path());
                allFailed = false;
            } catch (const Failure&) {
            }
            if (first && ::write(started[1], &byte, 1) != 1) {
                allFailed = false;
            }
        }
        ::_exit(allFailed ? 0 : 1);
    }
    ::close(started[1]);
    ::close(stop[0]);
    char byte = 0;
    ASSERT_EQ(::read(started[0], &byte, 1), 1);
    ::close(started[0]);
    std::string expected;
    for (int i = 0; i < 2000; ++i) {
        const std::string entry = "entry " + std::to_string(i);
        m_log.Append(entry);
        expected += entry + "\r\n";
        ASSERT_EQ(SaveFailure(), "");
    }
    ::close(stop[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(failing, &status, 0), failing);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(FileBytes(), expected);
}

} // namespace
} // namespace httpsms
