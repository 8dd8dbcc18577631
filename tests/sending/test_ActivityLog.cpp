#include "sending/ActivityLog.h"
#include "tests/sending/TempDirectory.h"

#include <csignal>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <sys/resource.h>

namespace httpsms {
namespace {

namespace fs = std::filesystem;

class ActivityLogTest : public testing::Test {
  protected:
    fs::path File() const { return m_dir.Path() / "SMSLog.txt"; }
    std::string FileBytes() const { return ReadFileBytes(File()); }

    // The failure message of a save, or "" when it succeeded.
    std::string SaveFailure(const fs::path& directory) {
        try {
            m_log.Save(directory);
        } catch (const Failure& failure) {
            return failure.Message();
        }
        return "";
    }
    std::string SaveFailure() { return SaveFailure(m_dir.Path()); }

    TempDirectory m_dir;
    ActivityLog m_log;
};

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
void PrintTo(const OpenFailureCase& c, std::ostream* out) { *out << c.name; }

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

TEST_F(ActivityLogTest, FullDiskReportsStreamWriteErrorAndKeepsEntries) {
    fs::create_symlink("/dev/full", File());
    m_log.Append("kept");
    EXPECT_EQ(SaveFailure(), "Stream write error");

    fs::remove(File());
    m_log.Append("later");
    ASSERT_EQ(SaveFailure(), "");
    EXPECT_EQ(FileBytes(), "kept\r\nlater\r\n");
}

// Lowers the file size limit for the life of the object, so that a write
// stops short (SIGXFSZ ignored, the write then fails with EFBIG).
class ScopedFileSizeLimit {
  public:
    explicit ScopedFileSizeLimit(rlim_t bytes) {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit lowered = m_old;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~ScopedFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

  private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

// A save that stops part way must not leave half an entry, which the next
// save would glue to its own first entry.
TEST_F(ActivityLogTest, WriteStoppingPartWayLeavesTheFileAsItWas) {
    WriteFileBytes(File(), "old\r\n");
    m_log.Append("an entry that does not fit");
    {
        const ScopedFileSizeLimit limit(10);
        EXPECT_EQ(SaveFailure(), "Stream write error");
    }
    EXPECT_EQ(FileBytes(), "old\r\n");

    ASSERT_EQ(SaveFailure(), "");
    EXPECT_EQ(FileBytes(), "old\r\nan entry that does not fit\r\n");
}

} // namespace
} // namespace httpsms
