// Files that are not what they should be: an "ErrCode.txt" that could hang
// or swamp the start-up, and an "SMSLog.txt" that cannot be written while a
// run goes on.

#include "sending/ActivityLog.h"
#include "sending/FixedFields.h"
#include "sending/GatewayExchange.h"
#include "sending/ResultCodes.h"
#include "sending/SendRun.h"
#include "sending/net/NetworkDialing.h"
#include "tests/sending/ScopedFileSizeLimit.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/PostOutcome.h"
#include "tests/support/TempDirectory.h"

#include <fcntl.h>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace httpsms {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

constexpr std::size_t kMiB = 1024 * 1024;

struct ErrCodeCase {
    const char* name;
    std::function<void(const fs::path& file)> make;
    Text failure;
    std::size_t lines;
    Text code;   // looked up after the load
    Text answer; // what FindResultText gives for `code`
};

std::vector<ErrCodeCase> ErrCodeCases() {
    const Text longText(10 * kMiB, 't');
    return {
        // Opening a FIFO for reading waits for a writer that never comes.
        {"FIFO", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },
         "Cannot open file ErrCode.txt", 1, "Memo1", ""},
        // A device that never ends: the load takes the size the file has (0).
        {"endless device", [](const fs::path& file) { fs::create_symlink("/dev/zero", file); }, "",
         0, "", ""},
        {"10 MiB in one line",
         [longText](const fs::path& file) { WriteFileBytes(file, "7=" + longText); }, "", 1, "7",
         longText},
        {"10 MiB of NUL bytes",
         [](const fs::path& file) { WriteFileBytes(file, Text(10 * kMiB, '\0')); }, "", 0, "", ""},
        {"100,000 lines after a byte-order mark",
         [](const fs::path& file) {
             Text content = "\xEF\xBB\xBF"
                            "0=first\r\n";
             for (int i = 1; i < 100000; ++i) {
                 content += std::to_string(i) + "=" + Text(90, 'x') + "\r\n";
             }
             WriteFileBytes(file, content + "last=found");
         },
         "", 100001, "last", "found"},
    };
}

TEST(ErrCodeFileFaultsTest, LoadEndsPromptlyWithItsOutcome) {
    for (const ErrCodeCase& row : ErrCodeCases()) {
        SCOPED_TRACE(row.name);
        const TempDirectory directory;
        const fs::path file = directory.Path() / "ErrCode.txt";
        row.make(file);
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
            const int writer = ::open(file.c_str(), O_WRONLY | O_NONBLOCK);
            ::close(writer);
            ADD_FAILURE() << "the load did not end";
        }
        EXPECT_EQ(load.get(), row.failure);
        EXPECT_EQ(codes.LineCount(), row.lines);
        EXPECT_TRUE(codes.FindResultText(row.code) == row.answer); // too long to print
    }
}

FixedFields Recipients(Text lines) {
    return FixedFields(
        {.userName = "user", .password = "fake-password", .recipients = lines, .message = "hi"});
}

struct LogFaultCase {
    const char* name;
    // Spoils the log's place; `recipient` counts the pauses so far.
    std::function<void(const fs::path& dir, int recipient)> spoil;
    std::function<void(const fs::path& dir)> mend;
    Text failure;
    std::size_t savedBeforeTheFault; // entries that reached the lost file
};

const Text kOkReply = "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n0:ok";

// Every recipient is still served, the clean-up reports the save's failure,
// and once the place is mended the next save writes every entry that has
// not reached the file yet, in order.
TEST(LogFileFaultsTest, RunGoesOnAndTheNextSaveCatchesUp) {
    std::optional<ScopedFileSizeLimit> fullDisk;
    const LogFaultCase rows[] = {
        {"full disk",
         [&fullDisk](const fs::path&, int recipient) {
             if (recipient == 0) {
                 fullDisk.emplace(0);
             }
         },
         [&fullDisk](const fs::path&) { fullDisk.reset(); }, "Stream write error", 0},
        {"directory gone after the first recipient",
         [](const fs::path& dir, int recipient) {
             if (recipient == 1) {
                 fs::remove_all(dir);
             }
         },
         [](const fs::path& dir) { fs::create_directory(dir); }, "Cannot create file SMSLog.txt",
         1},
    };
    for (const LogFaultCase& row : rows) {
        SCOPED_TRACE(row.name);
        const TempDirectory directory;
        const fs::path dir = directory.Path() / "work";
        fs::create_directory(dir);
        LoopbackServer server({ScriptedExchange(kOkReply), ScriptedExchange(kOkReply),
                               ScriptedExchange(kOkReply), ScriptedExchange(kOkReply)});
        GatewayExchange exchange = MakeNetworkExchange(ShortLimits(server.Url("/api/send")));
        const ResultCodes codes;
        ActivityLog log;
        int pauses = 0;
        SendRunSeams seams;
        seams.pause = [&](milliseconds) { row.spoil(dir, ++pauses); };
        seams.workingDirectory = dir;
        row.spoil(dir, 0);

        FixedFields fields = Recipients("0911\r\n0922\r\n0933");
        Text failure;
        try {
            SendRun(exchange, codes, log, seams).Perform(fields);
        } catch (const Failure& caught) {
            failure = caught.Message();
        }
        EXPECT_EQ(failure, row.failure);
        EXPECT_EQ(server.ConnectionCount(), 3u);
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
}

} // namespace
} // namespace httpsms
