// Saves of a process whose file size limit makes every save fail part way,
// beside another that saves entry after entry: a limit only a POSIX process
// can be given.

#include "sending/ActivityLog.h"
#include "sending/Failure.h"
#include "tests/sending/ActivityLogFixture.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace httpsms {
namespace {

using std::chrono::milliseconds;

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
