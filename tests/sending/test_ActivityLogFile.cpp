#include "sending/ActivityLog.h"
#include "tests/sending/ActivityLogFixture.h"
#include "tests/sending/PlatformFiles.h"
#include "tests/support/SymbolicLink.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace httpsms {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

TEST_F(ActivityLogTest, EachSaveAppendsOnlyTheEntriesNotYetWritten) {
    m_log.Append("first");
    m_log.Append("two\r\nlines");
    ASSERT_EQ(SaveFailure(), "");
    EXPECT_EQ(FileBytes(), "first\r\ntwo\r\nlines\r\n");

    ASSERT_EQ(SaveFailure(), "");
    EXPECT_EQ(FileBytes(), "first\r\ntwo\r\nlines\r\n");

    m_log.Append("");
    m_log.Append("\xB5\xB2\xAA\x47"); // 結果
    ASSERT_EQ(SaveFailure(), "");
    EXPECT_EQ(FileBytes(), "first\r\ntwo\r\nlines\r\n\r\n\xB5\xB2\xAA\x47\r\n");
    EXPECT_EQ(m_log.Entries().size(), 4u);
}

TEST_F(ActivityLogTest, EmptyLogCreatesAnEmptyFile) {
    ASSERT_EQ(SaveFailure(), "");
    ASSERT_TRUE(fs::exists(File()));
    EXPECT_EQ(fs::file_size(File()), 0u);
}

// A new process starts with a new log: what earlier ones wrote stays.
TEST_F(ActivityLogTest, NewLogKeepsWhatAnEarlierProcessWrote) {
    WriteFileBytes(File(), "yesterday\r\n");
    m_log.Append("today");
    ASSERT_EQ(SaveFailure(), "");
    EXPECT_EQ(FileBytes(), "yesterday\r\ntoday\r\n");
}

struct OpenFailureCase {
    const char* name;
    std::function<fs::path(const fs::path& dir)> prepare; // gives the directory to save in
    std::function<void(const fs::path& dir)> mend;
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const OpenFailureCase& c, std::ostream* out) {
    *out << c.name;
}

class ActivityLogOpenFailure : public ActivityLogTest,
                               public testing::WithParamInterface<OpenFailureCase> {};

TEST_P(ActivityLogOpenFailure, ReportsCannotCreateAndKeepsEntriesForTheNextSave) {
    const fs::path directory = GetParam().prepare(m_dir.Path());
    m_log.Append("kept");
    EXPECT_EQ(SaveFailure(directory), "Cannot create file SMSLog.txt");

    GetParam().mend(m_dir.Path());
    m_log.Append("later");
    ASSERT_EQ(SaveFailure(), "");
    EXPECT_EQ(FileBytes(), "kept\r\nlater\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Causes, ActivityLogOpenFailure,
    testing::Values(OpenFailureCase{"DirectoryInTheWay",
                                    [](const fs::path& dir) {
                                        fs::create_directory(dir / "SMSLog.txt");
                                        return dir;
                                    },
                                    [](const fs::path& dir) { fs::remove(dir / "SMSLog.txt"); }},
                    OpenFailureCase{"WorkingDirectoryGone",
                                    [](const fs::path& dir) { return dir / "gone"; },
                                    [](const fs::path&) {}}),
    [](const testing::TestParamInfo<OpenFailureCase>& row) { return std::string(row.param.name); });

struct LinkCase {
    const char* name;
    // Puts the link at `file`, to `target`; the reason when this system
    // cannot make it.
    std::function<std::optional<std::string>(const fs::path& target, const fs::path& file)> link;
    const char* targetBytes; // nullptr: the target does not exist
};

void PrintTo(const LinkCase& c, std::ostream* out) {
    *out << c.name;
}

class ActivityLogLinkInItsPlace : public testing::TestWithParam<LinkCase> {};

// A link in the log's name, put there by whoever can write a shared folder,
// would make the save append to a file of its choosing: each is refused, the
// file it points at stays as it was, and once the link is gone the entries
// are saved in a file of their own.
TEST_P(ActivityLogLinkInItsPlace, IsRefusedAndItsTargetKept) {
    const TempDirectory directory;
    const fs::path file = directory.Path() / "SMSLog.txt";
    const fs::path target = directory.Path() / "elsewhere.txt";
    WriteFileBytes(target, "theirs\r\n");
    if (const std::optional<std::string> whyNot = GetParam().link(target, file)) {
        GTEST_SKIP() << "this system cannot make the link: " << *whyNot;
    }
    ActivityLog log;
    log.Append("kept");
    try {
        log.Save(directory.Path());
        ADD_FAILURE() << "the save followed the link";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.Message(), "Cannot create file SMSLog.txt");
    }
    if (GetParam().targetBytes == nullptr) {
        EXPECT_FALSE(fs::exists(target)) << "the save created the link's target";
    } else {
        EXPECT_EQ(ReadFileBytes(target), GetParam().targetBytes);
    }

    fs::remove(file);
    log.Save(directory.Path());
    EXPECT_EQ(ReadFileBytes(file), "kept\r\n");
}

INSTANTIATE_TEST_SUITE_P(Links, ActivityLogLinkInItsPlace,
                         testing::Values(LinkCase{"SymbolicLinkToAFile",
                                                  [](const fs::path& target, const fs::path& file) {
                                                      return MakeSymbolicLink(target, file);
                                                  },
                                                  "theirs\r\n"},
                                         LinkCase{"DanglingSymbolicLink",
                                                  [](const fs::path& target, const fs::path& file) {
                                                      fs::remove(target);
                                                      return MakeSymbolicLink(target, file);
                                                  },
                                                  nullptr},
                                         LinkCase{"SymbolicLinkToADevice",
                                                  [](const fs::path&, const fs::path& file) {
                                                      return MakeSymbolicLink(NullDevice(), file);
                                                  },
                                                  "theirs\r\n"},
                                         LinkCase{"SecondHardLinkOfAFile",
                                                  [](const fs::path& target, const fs::path& file) {
                                                      std::error_code error;
                                                      fs::create_hard_link(target, file, error);
                                                      return error ? std::optional<std::string>(
                                                                         error.message())
                                                                   : std::nullopt;
                                                  },
                                                  "theirs\r\n"}),
                         [](const testing::TestParamInfo<LinkCase>& row) {
                             return std::string(row.param.name);
                         });

// A lock held by another writer of the file (another open of it, as another
// process's would be) fails the save once the wait is over, and the file
// keeps what it had; once it is let go the entries follow.
TEST_F(ActivityLogTest, LockHeldByAnotherWriterFailsTheSaveAndLeavesTheFile) {
    WriteFileBytes(File(), "theirs\r\n");
    std::shared_ptr<void> other = HoldExclusiveLock(File());
    ASSERT_TRUE(other);
    ActivityLog log(milliseconds{20}, SteppingLockClock());
    log.Append("kept");
    try {
        log.Save(m_dir.Path());
        ADD_FAILURE() << "the save did not wait for the lock";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.Message(), "Cannot create file SMSLog.txt");
    }
    EXPECT_EQ(m_lockPaused, milliseconds{20});
    EXPECT_EQ(FileBytes(), "theirs\r\n");

    other.reset();
    log.Save(m_dir.Path());
    EXPECT_EQ(FileBytes(), "theirs\r\nkept\r\n");
}

} // namespace
} // namespace httpsms
