// Saves of the log while another instance of the program, in a process of
// its own, holds the file's lock and appends.

#include "sending/ActivityLog.h"
#include "sending/Failure.h"
#include "tests/sending/ActivityLogFixture.h"
#include "tests/sending/OtherInstance.h"

#include <chrono>
#include <future>
#include <gtest/gtest.h>

namespace httpsms {
namespace {

using std::chrono::milliseconds;

TEST_F(ActivityLogTest, LockHeldByAnotherProcessFailsTheSaveAndLeavesTheFile) {
    OtherInstanceHoldingTheLock other(File(), "theirs\r\n");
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
    OtherInstanceHoldingTheLock other(File(), "theirs\r\n");
    ASSERT_TRUE(other.Locked());
    ActivityLog log(milliseconds{60000});
    log.Append("ours");
    auto save = std::async(std::launch::async, [&] { log.Save(m_dir.Path()); });
    ASSERT_TRUE(other.Release());
    EXPECT_NO_THROW(save.get());
    EXPECT_EQ(FileBytes(), "old\r\ntheirs\r\nours\r\n");
}

} // namespace
} // namespace httpsms
