// Text from a peer on its way to the log and the screen: control bytes are
// masked so a peer cannot forge entries of "SMSLog.txt", while the program's
// own messages keep their line breaks.

#include "sending/Bytes.h"
#include "sending/Failure.h"
#include "sending/FixedFields.h"
#include "sending/SendRun.h"
#include "tests/sending/InMemoryExchange.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

namespace httpsms {
namespace {

using std::chrono::milliseconds;
using namespace std::string_literals;

TEST(MaskControlBytesTest, OnlyControlBytesButTabBecomeQuestionMarks) {
    struct Case {
        const char* name;
        Text peerText;
        Text shown;
    };
    const Case cases[] = {
        {"empty", "", ""},
        {"bare CR", "500 x\rFAKE", "500 x?FAKE"},
        {"LF and CR LF", "a\nb\r\nc", "a?b??c"},
        {"NUL, ESC and DEL", "a\0b\x1b[2J\x7f"s, "a?b?[2J?"},
        {"every byte from 0x01 to 0x1F but TAB", "\x01\x08\x0a\x0b\x1f", "?????"},
        {"TAB stays", "a\tb", "a\tb"},
        {"blank, tilde and the high bytes stay", " ~\x80\xff", " ~\x80\xff"},
        // 0xA4 0x40 and 0xA4 0x7E are double-byte characters whose trail
        // bytes sit in the ASCII range; none of them is a control byte.
        {"code page 950 text stays", "\xA4\x40\xA4\x7E\xA4\xA4", "\xA4\x40\xA4\x7E\xA4\xA4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MaskControlBytes(c.peerText), c.shown);
    }
}

// One run over one recipient against a peer played as `script`; gives
// "SMSLog.txt".
Text LogOfRunAgainst(TransportScript script) {
    InMemoryExchange memory({std::move(script)});
    GatewayExchange& exchange = memory.Exchange();
    const TempDirectory dir;
    const ResultCodes codes;
    ActivityLog log;
    SendRunSeams seams;
    seams.localClock = [] { return std::tm{}; };
    seams.timeStampFormat = TimeStampFormat::Neutral();
    seams.pause = [](milliseconds) {};
    seams.workingDirectory = dir.Path();
    SendRun run(exchange, codes, log, seams);
    FixedFields fields(
        {.userName = "user", .password = "fake-password", .recipients = "0911", .message = "hi"});
    run.Perform(fields);
    return ReadFileBytes(dir.Path() / "SMSLog.txt");
}

TEST(PeerTextTest, APeerCannotForgeLogEntriesButOwnMessagesKeepTheirLineBreaks) {
    struct Case {
        const char* name;
        TransportScript script;
        Text failureLogged; // how the failure's entry ends
        std::size_t logLines;
    };
    TransportScript reset;
    reset.failAtRead = 0;
    reset.failure = Failure::Socket(10054);
    const Case cases[] = {
        {"bare CR in the status line",
         Replying("HTTP/1.1 400 x\rFAKE 2099/01/01 entry\r\nContent-Length: 0\r\n\r\n"),
         "HTTP/1.1 400 x?FAKE 2099/01/01 entry", 2},
        {"NUL, ESC and DEL in the status line",
         Replying("HTTP/1.1 400 a\0b\x1b[2J\x7f\tc\r\nContent-Length: 0\r\n\r\n"s),
         "HTTP/1.1 400 a?b?[2J?\tc", 2},
        {"the exchange's own message keeps its CR LF", reset,
         SocketErrorMessage(10054) + kMayHaveReceivedLogged, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Text logFile = LogOfRunAgainst(c.script);
        const std::vector<Text> lines = SplitLines(logFile);
        EXPECT_EQ(lines.size(), c.logLines);
        ASSERT_FALSE(lines.empty());
        const std::size_t failureEnd = logFile.find("\r\n" + lines.back());
        ASSERT_NE(failureEnd, Text::npos);
        const Text failureEntry = logFile.substr(0, failureEnd);
        EXPECT_TRUE(failureEntry.ends_with(c.failureLogged)) << failureEntry;
        for (const Text& line : lines) {
            EXPECT_FALSE(line.starts_with("FAKE"));
        }
    }
}

} // namespace
} // namespace httpsms
