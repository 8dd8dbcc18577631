// Files that are not what they should be: an "ErrCode.txt" that could hang
// or swamp the start-up, and an "SMSLog.txt" that cannot be written while a
// run goes on.

#include "sending/ActivityLog.h"
#include "sending/FixedFields.h"
#include "sending/GatewayExchange.h"
#include "sending/ResultCodes.h"
#include "sending/SendRun.h"
#include "tests/sending/InMemoryExchange.h"
#include "tests/sending/PlatformFiles.h"
#include "tests/support/TempDirectory.h"

#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace httpsms {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

constexpr std::size_t kMiB = 1024 * 1024;

struct ErrCodeCase {
    const char* name;
    // Puts the file in place; the reason when this platform cannot.
    std::function<std::optional<std::string>(const fs::path& file)> make;
    Text failure;
    std::size_t lines;
    Text code; // looked up after the load
    // What FindResultText gives for `code`, made only when the row runs:
    // the rows are built as every test process starts.
    Text (*answer)();
};

Text NoAnswer() {
    return "";
}

Text TenMiBAnswer() {
    return Text(10 * kMiB, 't');
}

std::vector<ErrCodeCase> ErrCodeCases() {
    return {
        // Opening a FIFO for reading waits for a writer that never comes.
        {"Fifo", [](const fs::path& file) { return MakeFifo(file); },
         "Cannot open file ErrCode.txt", 1, "Memo1", NoAnswer},
        // A device that never ends: the load takes the size the file has (0).
        {"EndlessDevice",
         [](const fs::path& file) -> std::optional<std::string> {
             const std::optional<fs::path> device = EndlessDevice();
             if (!device) {
                 return "this platform has no device that gives bytes without end";
             }
             fs::create_symlink(*device, file);
             return std::nullopt;
         },
         "", 0, "", NoAnswer},
        {"TenMiBInOneLine",
         [](const fs::path& file) {
             WriteFileBytes(file, "7=" + TenMiBAnswer());
             return std::optional<std::string>();
         },
         "", 1, "7", TenMiBAnswer},
        {"TenMiBOfNulBytes",
         [](const fs::path& file) {
             WriteFileBytes(file, Text(10 * kMiB, '\0'));
             return std::optional<std::string>();
         },
         "", 0, "", NoAnswer},
        {"HundredThousandLinesAfterAByteOrderMark",
         [](const fs::path& file) {
             Text content = "\xEF\xBB\xBF"
                            "0=first\r\n";
             for (int i = 1; i < 100000; ++i) {
                 content += std::to_string(i) + "=" + Text(90, 'x') + "\r\n";
             }
             WriteFileBytes(file, content + "last=found");
             return std::optional<std::string>();
         },
         "", 100001, "last", [] { return Text("found"); }},
    };
}

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const ErrCodeCase& c, std::ostream* out) {
    *out << c.name;
}

class ErrCodeFileFaultsTest : public testing::TestWithParam<ErrCodeCase> {};

TEST_P(ErrCodeFileFaultsTest, LoadEndsPromptlyWithItsOutcome) {
    const ErrCodeCase& row = GetParam();
    const TempDirectory directory;
    const fs::path file = directory.Path() / "ErrCode.txt";
    if (const std::optional<std::string> whyNot = row.make(file)) {
        GTEST_SKIP() << "this platform cannot put the file in place: " << *whyNot;
    }
    ResultCodes codes;
    auto load = std::async(std::launch::async, [&] {
        try {
            codes.LoadResultCodes(directory.Path());
        } catch (const Failure& failure) {
            return failure.Message();
        }
        return Text();
    });
    if (load.wait_for(std::chrono::seconds{10}) != std::future_status::ready) {
        // Release a load stuck on a FIFO, so the test can end.
        ReleaseFifoReader(file);
        ADD_FAILURE() << "the load did not end";
    }
    EXPECT_EQ(load.get(), row.failure);
    EXPECT_EQ(codes.LineCount(), row.lines);
    EXPECT_TRUE(codes.FindResultText(row.code) == row.answer()); // too long to print
}

INSTANTIATE_TEST_SUITE_P(Files, ErrCodeFileFaultsTest, testing::ValuesIn(ErrCodeCases()),
                         [](const testing::TestParamInfo<ErrCodeCase>& row) {
                             return std::string(row.param.name);
                         });

FixedFields Recipients(Text lines) {
    return FixedFields(
        {.userName = "user", .password = "fake-password", .recipients = lines, .message = "hi"});
}

struct LogFaultCase {
    const char* name;
    // Spoils the log's place; `recipient` counts the pauses so far. Before
    // the run (recipient 0) it gives the reason when this platform cannot.
    std::function<std::optional<std::string>(const fs::path& dir, int recipient)> spoil;
    std::function<void(const fs::path& dir)> mend;
    Text failure;
    std::size_t savedBeforeTheFault; // entries that reached the lost file
};

void PrintTo(const LogFaultCase& c, std::ostream* out) {
    *out << c.name;
}

std::vector<LogFaultCase> LogFaultCases() {
    // The full disk lasts from the run's start until the place is mended.
    const auto fullDisk = std::make_shared<std::shared_ptr<void>>();
    return {
        {"FullDisk",
         [fullDisk](const fs::path&, int recipient) -> std::optional<std::string> {
             if (recipient == 0) {
                 *fullDisk = LimitFileSize(0);
                 if (!*fullDisk) {
                     return "a process cannot be given a file size limit";
                 }
             }
             return std::nullopt;
         },
         [fullDisk](const fs::path&) { fullDisk->reset(); }, "Stream write error", 0},
        {"DirectoryGoneAfterTheFirstRecipient",
         [](const fs::path& dir, int recipient) -> std::optional<std::string> {
             if (recipient == 1) {
                 fs::remove_all(dir);
             }
             return std::nullopt;
         },
         [](const fs::path& dir) { fs::create_directory(dir); }, "Cannot create file SMSLog.txt",
         1},
    };
}

const Text kOkReply = "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n0:ok";

class LogFileFaultsTest : public testing::TestWithParam<LogFaultCase> {};

// Every recipient is still served, the clean-up reports the save's failure,
// and once the place is mended the next save writes every entry that has
// not reached the file yet, in order.
TEST_P(LogFileFaultsTest, RunGoesOnAndTheNextSaveCatchesUp) {
    const LogFaultCase& row = GetParam();
    const TempDirectory directory;
    const fs::path dir = directory.Path() / "work";
    fs::create_directory(dir);
    InMemoryExchange memory(
        {Replying(kOkReply), Replying(kOkReply), Replying(kOkReply), Replying(kOkReply)});
    GatewayExchange& exchange = memory.Exchange();
    const ResultCodes codes;
    ActivityLog log;
    int pauses = 0;
    SendRunSeams seams;
    seams.pause = [&](milliseconds) { row.spoil(dir, ++pauses); };
    seams.workingDirectory = dir;
    if (const std::optional<std::string> whyNot = row.spoil(dir, 0)) {
        GTEST_SKIP() << "this platform cannot spoil the log's place so: " << *whyNot;
    }

    FixedFields fields = Recipients("0911\r\n0922\r\n0933");
    Text failure;
    try {
        SendRun(exchange, codes, log, seams).Perform(fields);
    } catch (const Failure& caught) {
        failure = caught.Message();
    }
    EXPECT_EQ(failure, row.failure);
    EXPECT_EQ(memory.Dialer().DialCount(), 3u);
    ASSERT_EQ(log.Entries().size(), 3u);

    row.mend(dir);
    FixedFields next = Recipients("0944");
    SendRun(exchange, codes, log, seams).Perform(next);
    ASSERT_EQ(log.Entries().size(), 4u);
    Text expected;
    for (std::size_t i = row.savedBeforeTheFault; i < log.Entries().size(); ++i) {
        expected += log.Entries()[i] + "\r\n";
    }
    EXPECT_EQ(ReadFileBytes(dir / "SMSLog.txt"), expected);
}

INSTANTIATE_TEST_SUITE_P(Faults, LogFileFaultsTest, testing::ValuesIn(LogFaultCases()),
                         [](const testing::TestParamInfo<LogFaultCase>& row) {
                             return std::string(row.param.name);
                         });

} // namespace
} // namespace httpsms
