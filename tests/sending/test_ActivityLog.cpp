// A save that cannot write all it means to, as on a full disk.

#include "sending/ActivityLog.h"
#include "tests/sending/ActivityLogFixture.h"
#include "tests/sending/PlatformFiles.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>
#include <memory>

namespace httpsms {
namespace {

const char* const kNoFileSizeLimit =
    "a process here cannot be given a file size limit, which stands in for a full disk";

TEST_F(ActivityLogTest, FullDiskReportsStreamWriteErrorAndKeepsEntries) {
    m_log.Append("kept");
    {
        const std::shared_ptr<void> full = LimitFileSize(0);
        if (!full) {
            GTEST_SKIP() << kNoFileSizeLimit;
        }
        EXPECT_EQ(SaveFailure(), "Stream write error");
    }

    m_log.Append("later");
    ASSERT_EQ(SaveFailure(), "");
    EXPECT_EQ(FileBytes(), "kept\r\nlater\r\n");
}

// A save that stops part way must not leave half an entry, which the next
// save would glue to its own first entry.
TEST_F(ActivityLogTest, WriteStoppingPartWayLeavesTheFileAsItWas) {
    WriteFileBytes(File(), "old\r\n");
    m_log.Append("an entry that does not fit");
    {
        const std::shared_ptr<void> limit = LimitFileSize(10);
        if (!limit) {
            GTEST_SKIP() << kNoFileSizeLimit;
        }
        EXPECT_EQ(SaveFailure(), "Stream write error");
    }
    EXPECT_EQ(FileBytes(), "old\r\n");

    ASSERT_EQ(SaveFailure(), "");
    EXPECT_EQ(FileBytes(), "old\r\nan entry that does not fit\r\n");
}

} // namespace
} // namespace httpsms
