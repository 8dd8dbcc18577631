#include "sending/LineSpans.h"
#include "sending/SendRun.h"
#include "sending/net/NetworkDialing.h"
#include "tests/sending/InMemoryExchange.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/PostOutcome.h"
#include "tests/support/TempDirectory.h"
#include "tests/support/TestCertificates.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace httpsms {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// The expected texts are spelled as byte escapes, so the encoding in which this source is saved
// cannot change them. A hex escape swallows every hex digit after it, so text that goes on with a
// digit or a letter from a to f needs a separate literal.
const Text kIncomplete = "\xB8\xEA\xAE\xC6\xBF\xE9\xA4\x4A\xA4\xA3\xA7\xB9\xBE\xE3\x20\x21";
const Text kNotice = "\xB6\xC7\xB0\x65\xB5\xB9\x20\x3A\x20";                // 傳送給 :
const Text kInProgress = "\x20\xA4\xA4\x2E\x2E\x2E";                        //  中...
const Text kError = "\x3B\x20\xBF\xF9\xBB\x7E\xB5\x6F\xA5\xCD\x20\x3A\x20"; // ; 錯誤發生 :
// A result entry is time stamp + kSentTo + recipient line + kResult + result text. After a failed
// exchange the result text is empty and the entry ends with kResult.
const Text kSentTo = "\x3B\x20\xB6\xC7\xB0\x65\xB5\xB9\x20\x3A\x20";        // ; 傳送給 :
const Text kResult = "\x20\x3B\x20\xB5\xB2\xAA\x47\x20\x3A\x20";            //  ; 結果 :
// The last byte, 0x5C, is also the ASCII backslash; typed directly in a literal it could be taken
// as the start of an escape.
const Text kSent = "\xA6\xA8\xA5\x5C";                                      // 成功
const Text kFullWidthBlank = "\xA1\x40";

// Content-Length has to match the body: "0:ok" is 4 bytes. The part before the colon is the reply
// code, which the fixture's ErrCode.txt maps to kSent.
const Text kOkReply = "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n0:ok";
// The status line itself becomes the failure text, so "HTTP/1.1 500 Broken" turns up word for word
// in the log entries and in the reported outcome.
const Text kServerError = "HTTP/1.1 500 Broken\r\nContent-Length: 0\r\n\r\n";

// The status shown while the request for this line is under way; the result text follows it as the
// next status, or "" after a failure.
Text Notice(const Text& line) {
    return kNotice + line + kInProgress;
}

// Every read the run makes, recorded by field name; a test may change any
// value at any time, or make one read fail.
class TestFields : public FieldSource {
  public:
    Text userName = "user";
    Text password = "fakepw";
    Text recipients = "0911";
    Text message = "hi";
    Text proxyHost;
    int proxyPort = 0;
    Text proxyUserName;
    Text proxyPassword;

    // Names in the order of the reads. Tests compare the whole list, so an added, dropped or
    // reordered read in the run shows up here.
    std::vector<std::string> reads;
    // Called before every read with the field's name; may throw.
    std::function<void(const std::string&)> beforeRead = [](const std::string&) {};

    Text UserName() override { return Read("UserName", userName); }
    Text Password() override { return Read("Password", password); }
    Text RecipientsText() override { return Read("RecipientsText", recipients); }
    std::size_t RecipientLineCount() override {
        // The comma operator puts the recorded read first; the lines are counted afterwards, so a
        // change made by beforeRead is already included.
        return (Read("RecipientLineCount", ""), FindLines(recipients).size());
    }
    // An index past the last line gives an empty text, since the recipients may shrink between the
    // count and this read. The lines are found anew on each call for the same reason.
    Text RecipientLine(std::size_t index) override {
        Read("RecipientLine", "");
        const std::vector<LineSpan> lines = FindLines(recipients);
        return index < lines.size() ? recipients.substr(lines[index].offset, lines[index].length)
                                    : Text();
    }
    Text MessageText() override { return Read("MessageText", message); }
    Text ProxyHost() override { return Read("ProxyHost", proxyHost); }
    int ProxyPort() override { return (Read("ProxyPort", ""), proxyPort); }
    Text ProxyUserName() override { return Read("ProxyUserName", proxyUserName); }
    Text ProxyPassword() override { return Read("ProxyPassword", proxyPassword); }

  private:
    // The value comes in by reference and is copied only after beforeRead has run, so a hook that
    // edits a text field affects the very read it was called for. A hook that throws leaves no
    // record, because the name is added after it returns.
    Text Read(const char* name, const Text& value) {
        beforeRead(name);
        reads.emplace_back(name);
        return value;
    }
};

class SendRunTest : public testing::Test {
  protected:
    SendRunTest() {
        // Has to be written before the codes are loaded from the same folder. Code 0 is the one
        // entry, so kOkReply yields kSent.
        WriteFileBytes(m_dir.Path() / "ErrCode.txt", "0=" + kSent + "\r\n");
        m_codes.LoadResultCodes(m_dir.Path());
    }

    // Each entry reads the clock; the seconds go up by one per reading so
    // that every entry shows its own time stamp.
    SendRunSeams Seams() {
        SendRunSeams seams;
        seams.showStatus = [this](const Text& text) { m_statuses.push_back(text); };
        // Hands out the time as it was before the step: the first reading is 09:30:00, the second
        // 09:30:01. The seconds are not carried into minutes, so a test with more than 60 readings
        // would see values beyond 59.
        seams.localClock = [this] {
            std::tm t = m_clock;
            m_clock.tm_sec += m_tick;
            return t;
        };
        seams.timeStampFormat = TimeStampFormat::Neutral();
        // Nothing sleeps here. The copy of the log file taken at this moment proves which entries
        // were on disk before the pause began.
        seams.pause = [this](milliseconds length) {
            m_pauses.push_back(length);
            m_fileAtPause.push_back(LogFile());
        };
        seams.workingDirectory = m_dir.Path();
        return seams;
    }

    // The exchange over real sockets, for the rows about where it connects.
    GatewayExchange& Exchange(const Text& sendAddress) {
        const ExchangeSettings settings = ShortLimits(sendAddress);
        m_exchange.emplace(settings, MakeNetworkDialer(settings));
        return *m_exchange;
    }

    // The exchange over connections played in memory, one script a post.
    GatewayExchange& ExchangeInMemory(std::vector<TransportScript> scripts) {
        m_memory.emplace(std::move(scripts));
        return m_memory->Exchange();
    }
    // What ExchangeInMemory's peers saw.
    const ScriptedDialer& Dialer() const { return m_memory->Dialer(); }

    // Performs one run; gives its failure message, "" when it ended normally.
    std::string Run(GatewayExchange& exchange, FieldSource& fields) {
        SendRun run(exchange, m_codes, m_log, Seams());
        try {
            run.Perform(fields);
        } catch (const Failure& failure) {
            return failure.Message();
        }
        return "";
    }

    std::string LogFile() const { return ReadFileBytes(m_dir.Path() / "SMSLog.txt"); }

    // The entries joined as the file holds them.
    std::string Joined() const {
        // An entry that holds a line break itself takes up two lines of the file, so entries and
        // file lines need not be equal in number.
        std::string out;
        for (const Text& entry : m_log.Entries()) {
            out += entry + "\r\n";
        }
        return out;
    }

    TempDirectory m_dir;
    ResultCodes m_codes;
    ActivityLog m_log;
    std::optional<GatewayExchange> m_exchange;
    std::optional<InMemoryExchange> m_memory;
    std::vector<Text> m_statuses;
    std::vector<milliseconds> m_pauses;
    std::vector<std::string> m_fileAtPause;
    // tm counts years from 1900 and months from 0, so tm_mon = 2 is March and the first stamp
    // reads 2026/03/05 09:30:00.
    std::tm m_clock = [] {
        std::tm t{};
        t.tm_year = 2026 - 1900;
        t.tm_mon = 2;
        t.tm_mday = 5;
        t.tm_hour = 9;
        t.tm_min = 30;
        return t;
    }();
    // Seconds added per clock reading; 0 makes the clock stand still.
    int m_tick = 1;
};

TEST_F(SendRunTest, IncompleteInputFailsBeforeAnythingHappens) {
    GatewayExchange& exchange = ExchangeInMemory({});
    for (Text TestFields::*field : {&TestFields::userName, &TestFields::password,
                                    &TestFields::recipients, &TestFields::message}) {
        TestFields fields;
        fields.proxyHost = "127.0.0.1";
        fields.*field = "";
        EXPECT_EQ(Run(exchange, fields), kIncomplete);
        EXPECT_EQ(fields.reads, (std::vector<std::string>{"UserName", "Password", "RecipientsText",
                                                          "MessageText"}));
    }
    EXPECT_TRUE(m_statuses.empty());
    EXPECT_TRUE(m_pauses.empty());
    EXPECT_TRUE(m_log.Entries().empty());
    EXPECT_EQ(Dialer().DialCount(), 0u);
    EXPECT_FALSE(fs::exists(m_dir.Path() / "SMSLog.txt"));
}

// Blanks and line breaks are content: the check passes, and then every line
// is blank. A proxy host of one blank is content too and gets applied.
TEST_F(SendRunTest, BlankOnlyRecipientsPassTheCheckAndLeaveNoTrace) {
    TestFields fields;
    fields.recipients = " \r\n\t";
    fields.message = "\r\n";
    fields.proxyHost = " ";
    EXPECT_EQ(Run(ExchangeInMemory({}), fields), "");

    EXPECT_EQ(fields.reads,
              (std::vector<std::string>{"UserName", "Password", "RecipientsText", "MessageText",
                                        "ProxyHost", "ProxyHost", "ProxyPort", "ProxyUserName",
                                        "ProxyPassword", "RecipientLineCount", "RecipientLine",
                                        "RecipientLine"}));
    EXPECT_TRUE(m_statuses.empty());
    EXPECT_TRUE(m_pauses.empty());
    EXPECT_TRUE(m_log.Entries().empty());
    EXPECT_EQ(Dialer().DialCount(), 0u);
    ASSERT_TRUE(fs::exists(m_dir.Path() / "SMSLog.txt"));
    EXPECT_EQ(LogFile(), "");
}

TEST_F(SendRunTest, SendsEveryNonBlankLineUntrimmedAndPausesAfterEach) {
    TestFields fields;
    fields.recipients = "0911\r\n\t\r\n\r\n" + kFullWidthBlank + "\r\n 0922 \r\n";
    EXPECT_EQ(
        Run(ExchangeInMemory({Replying(kOkReply), Replying(kOkReply), Replying(kOkReply)}), fields),
        "");

    const std::vector<Text> lines{"0911", kFullWidthBlank, " 0922 "};
    const std::vector<Text> numbersOnTheWire{"0911", "%A1%40", "+0922+"};
    const std::vector<Text> requests = Dialer().Written();
    ASSERT_EQ(requests.size(), 3u);
    std::vector<Text> expectedStatuses, expectedEntries;
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(
            requests[i].ends_with("\r\n\r\nCID=user&CPW=fakepw&N=" + numbersOnTheWire[i] + "&M=hi"))
            << "request " << i;
        expectedStatuses.push_back(Notice(lines[i]));
        expectedStatuses.push_back(kSent);
        expectedEntries.push_back("2026/03/05 09:30:0" + std::to_string(i) + kSentTo + lines[i] +
                                  kResult + kSent);
    }
    EXPECT_EQ(m_statuses, expectedStatuses);
    EXPECT_EQ(m_log.Entries(), expectedEntries);
    EXPECT_EQ(m_pauses, std::vector<milliseconds>(3, milliseconds(3000)));
    EXPECT_EQ(LogFile(), Joined());
}

// Each failed recipient gets its error line, then its result line, then its
// pause; the file reaches the disk after every recipient.
TEST_F(SendRunTest, ThreeFailingRecipientsGiveSixEntriesInOrder) {
    GatewayExchange& exchange =
        ExchangeInMemory({Replying(kServerError), Replying(kServerError), Replying(kServerError)});
    TestFields fields;
    fields.recipients = "1\r\n2\r\n3";
    EXPECT_EQ(Run(exchange, fields), "");

    std::vector<Text> expected;
    for (int i = 0; i < 3; ++i) {
        const std::string recipient = std::to_string(i + 1);
        expected.push_back("2026/03/05 09:30:0" + std::to_string(2 * i) + kError +
                           "HTTP/1.1 500 Broken" + kMayHaveReceivedLogged);
        expected.push_back("2026/03/05 09:30:0" + std::to_string(2 * i + 1) + kSentTo + recipient +
                           kResult);
    }
    EXPECT_EQ(m_log.Entries(), expected);
    EXPECT_EQ(m_statuses, (std::vector<Text>{Notice("1"), "", Notice("2"), "", Notice("3"), ""}));
    EXPECT_EQ(m_pauses, std::vector<milliseconds>(3, milliseconds(3000)));
    ASSERT_EQ(m_fileAtPause.size(), 3u);
    EXPECT_EQ(m_fileAtPause[0], expected[0] + "\r\n" + expected[1] + "\r\n");
    EXPECT_EQ(LogFile(), Joined());
    EXPECT_FALSE(exchange.ConnectionOpen());
}

// What a second try may do with a recipient: nothing (the reply is judged
// by its code), send it again (the gateway did not take it), or only after
// the user has checked (the gateway may have it).
enum class SecondTry { Judged, SendsAgain, AsksToCheck };

struct ReplyOutcomeCase {
    const char* name;
    Text reply;
    AfterSend after; // over TLS; in memory a peer that does not close stays silent
    Text failure;    // empty: success
    Text resultText;
    SecondTry secondTry;
};

std::vector<ReplyOutcomeCase> ReplyOutcomeCases() {
    using enum AfterSend;
    const Text cutChunk = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n9\r\n0:SENT-OK";
    return {
        {"200", kOkReply, Close, "", "SENT-OK", SecondTry::Judged},
        {"201", "HTTP/1.1 201 Created\r\nContent-Length: 4\r\n\r\n0:ok", Close, "", "SENT-OK",
         SecondTry::Judged},
        {"201 with a location",
         "HTTP/1.1 201 Created\r\nLocation: /sms/17\r\nContent-Length: 4\r\n\r\n0:ok", Close,
         "HTTP/1.1 201 Created", "NO REPLY", SecondTry::AsksToCheck},
        {"200 with a location",
         "HTTP/1.1 200 OK\r\nLocation: /done\r\nContent-Length: 4\r\n\r\n0:ok", Close,
         "HTTP/1.1 200 OK", "NO REPLY", SecondTry::AsksToCheck},
        {"101", "HTTP/1.1 101 Switching Protocols\r\n\r\n", KeepOpen,
         "HTTP/1.1 101 Switching Protocols", "NO REPLY", SecondTry::AsksToCheck},
        {"status line cut inside the code", "HTTP/1.1 20", Close, "HTTP/1.1 20", "NO REPLY",
         SecondTry::AsksToCheck},
        {"status line cut after the code", "HTTP/1.1 200", Close, "Undefined situation", "NO REPLY",
         SecondTry::AsksToCheck},
        {"500", kServerError, Close, "HTTP/1.1 500 Broken", "NO REPLY", SecondTry::AsksToCheck},
        {"a proxy's 502", "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n", Close,
         "HTTP/1.1 502 Bad Gateway", "NO REPLY", SecondTry::AsksToCheck},
        {"a proxy's 503", "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n\r\n", Close,
         "HTTP/1.1 503 Service Unavailable", "NO REPLY", SecondTry::AsksToCheck},
        {"a proxy's 504", "HTTP/1.1 504 Gateway Timeout\r\nContent-Length: 0\r\n\r\n", Close,
         "HTTP/1.1 504 Gateway Timeout", "NO REPLY", SecondTry::AsksToCheck},
        {"302", "HTTP/1.1 302 Found\r\nLocation: /x\r\nContent-Length: 0\r\n\r\n", Close,
         "HTTP/1.1 302 Found", "NO REPLY", SecondTry::AsksToCheck},
        {"body cut short", cutChunk, Close, "Connection Closed Gracefully.", "NO REPLY",
         SecondTry::AsksToCheck},
        {"closed before a reply", "", Close, "Connection Closed Gracefully.", "NO REPLY",
         SecondTry::AsksToCheck},
        {"read timeout", "", StaySilent, "Read Timeout", "NO REPLY", SecondTry::AsksToCheck},
        {"404", "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", Close,
         "HTTP/1.1 404 Not Found", "NO REPLY", SecondTry::SendsAgain},
        {"407 of a proxy",
         "HTTP/1.1 407 Proxy Authentication Required\r\nContent-Length: 0\r\n\r\n", Close,
         "HTTP/1.1 407 Proxy Authentication Required", "NO REPLY", SecondTry::SendsAgain},
    };
}

class ReplyOutcomeTest : public SendRunTest {
  protected:
    ReplyOutcomeTest() {
        WriteFileBytes(m_dir.Path() / "ErrCode.txt", "0=SENT-OK\r\n=NO REPLY\r\n");
        m_codes.LoadResultCodes(m_dir.Path());
    }

    // One run of one recipient over `exchange`, checked against the row.
    void RunAndCheck(GatewayExchange& exchange, const ReplyOutcomeCase& c) {
        m_log = ActivityLog();
        SendRunSeams seams = Seams();
        std::optional<RecipientOutcome> outcome;
        seams.recipientDone = [&](const RecipientOutcome& done) { outcome = done; };
        TestFields fields;
        SendRun(exchange, m_codes, m_log, seams).Perform(fields);

        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->failure.value_or(""), c.failure);
        EXPECT_EQ(outcome->resultText, c.resultText);
        const SecondTry secondTry = !outcome->failure                 ? SecondTry::Judged
                                    : MayHaveReachedGateway(*outcome) ? SecondTry::AsksToCheck
                                                                      : SecondTry::SendsAgain;
        EXPECT_EQ(secondTry, c.secondTry);
        std::vector<Text> entries;
        if (!c.failure.empty()) {
            const Text note = c.secondTry == SecondTry::AsksToCheck ? kMayHaveReceivedLogged : "";
            entries.push_back(m_log.Entries().front().substr(0, 19) + kError + c.failure + note);
        }
        entries.push_back(m_log.Entries().back().substr(0, 19) + kSentTo + "0911" + kResult +
                          c.resultText);
        EXPECT_EQ(m_log.Entries(), entries);
    }
};

// Once the whole request is written only a client error shows that the
// gateway did not take it; every other reply short of a success read whole
// leaves it unsure, and its error line says so. A body cut short is no
// reply: its code is not looked up.
TEST_F(ReplyOutcomeTest, OutcomeOfEveryReplyOnceTheWholeRequestWent) {
    for (const ReplyOutcomeCase& c : ReplyOutcomeCases()) {
        SCOPED_TRACE(c.name);
        InMemoryExchange memory(
            {Replying(c.reply, c.after == AfterSend::Close ? Then::Close : Then::KeepOpen)});
        RunAndCheck(memory.Exchange(), c);
        EXPECT_EQ(memory.Dialer().DialCount(), 1u);
    }
}

// The same over TLS, where the end of a connection and a silence come
// through the TLS layer of a real socket.
TEST_F(ReplyOutcomeTest, OutcomeOfEveryReplyOverTls) {
    for (const ReplyOutcomeCase& c : ReplyOutcomeCases()) {
        SCOPED_TRACE(c.name);
        std::optional<LoopbackServer> server;
        try {
            server.emplace(SharedTestCertificates().Good(),
                           std::vector{ScriptedExchange(c.reply, c.after)});
        } catch (const PeerUnavailable& unavailable) {
            GTEST_SKIP() << unavailable.what();
        }
        ExchangeSettings settings =
            ShortLimits("https://localhost:" + std::to_string(server->Port()));
        settings.trustedCertificates = SharedTestCertificates().TrustedPem();
        // Room for a handshake on a busy machine.
        settings.connectTimeout = milliseconds(2000);
        settings.readTimeout = milliseconds(2000);
        GatewayExchange exchange = MakeNetworkExchange(settings);
        RunAndCheck(exchange, c);
        EXPECT_EQ(server->ConnectionCount(), 1u);
    }
}

// A front end reporting each recipient learns the same line, failure and
// result text as the log holds, and only once those entries are on disk.
TEST_F(SendRunTest, EachVisitedRecipientIsReportedAfterItsEntriesAreSaved) {
    GatewayExchange& exchange = ExchangeInMemory({Replying(kOkReply), Replying(kServerError)});
    TestFields fields;
    fields.recipients = " 0911\r\n\r\n0922";
    SendRunSeams seams = Seams();
    std::vector<RecipientOutcome> outcomes;
    std::vector<std::size_t> entriesOnDisk;
    seams.recipientDone = [&](const RecipientOutcome& outcome) {
        outcomes.push_back(outcome);
        entriesOnDisk.push_back(SplitLines(LogFile()).size());
    };
    std::vector<std::size_t> started;
    seams.recipientStarting = [&](std::size_t index) {
        started.push_back(index);
        entriesOnDisk.push_back(SplitLines(LogFile()).size());
    };
    SendRun run(exchange, m_codes, m_log, seams);
    run.Perform(fields);
    EXPECT_EQ(started, (std::vector<std::size_t>{0, 2}));

    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[0].index, 0u);
    EXPECT_EQ(outcomes[0].line, " 0911");
    EXPECT_FALSE(outcomes[0].failure);
    EXPECT_EQ(outcomes[0].resultText, kSent);
    EXPECT_EQ(outcomes[0].replyCode, "0");
    EXPECT_EQ(outcomes[0].progress, PostProgress::Answered);
    EXPECT_EQ(outcomes[1].index, 2u);
    EXPECT_EQ(outcomes[1].line, "0922");
    EXPECT_EQ(outcomes[1].failure, std::optional<Text>("HTTP/1.1 500 Broken"));
    EXPECT_EQ(outcomes[1].resultText, "");
    EXPECT_EQ(entriesOnDisk, (std::vector<std::size_t>{0, 1, 1, 3}));
}

// The seams are made with no disk touched, so a working directory removed
// under the process fails the run's save like any folder that cannot be
// written, instead of ending the program while the window is made.
TEST_F(SendRunTest, ARemovedWorkingDirectoryFailsTheSaveNotTheStart) {
    const fs::path before = fs::current_path();
    const fs::path gone = m_dir.Path() / "gone";
    fs::create_directory(gone);
    fs::current_path(gone);
    std::error_code notRemoved;
    fs::remove(gone, notRemoved);
    if (notRemoved) {
        fs::current_path(before);
        GTEST_SKIP() << "this platform keeps a process's working directory from being removed: "
                     << notRemoved.message();
    }
    std::optional<SendRunSeams> seams;
    EXPECT_NO_THROW(seams.emplace());
    GatewayExchange& exchange = ExchangeInMemory({Replying(kOkReply)});
    TestFields fields;
    std::string failure;
    if (seams) {
        seams->pause = [](milliseconds) {};
        SendRun run(exchange, m_codes, m_log, *seams);
        try {
            run.Perform(fields);
        } catch (const Failure& caught) {
            failure = caught.Message();
        }
    }
    fs::current_path(before);
    EXPECT_EQ(failure, "Cannot create file SMSLog.txt");
    EXPECT_EQ(Dialer().DialCount(), 1u);
}

TEST_F(SendRunTest, FailureMessageWithLineBreakSpansTwoLinesOfTheFile) {
    TransportScript refused;
    refused.dialFailure = Failure::Socket(10061);
    TestFields fields;
    EXPECT_EQ(Run(ExchangeInMemory({refused}), fields), "");
    EXPECT_EQ(LogFile(), "2026/03/05 09:30:00" + kError +
                             "Socket Error # 10061\r\nConnection refused.\r\n"
                             "2026/03/05 09:30:01" +
                             kSentTo + "0911" + kResult + "\r\n");
}

TEST_F(SendRunTest, EntryAtMidnightHasTheDateAlone) {
    m_clock.tm_hour = 0;
    m_clock.tm_min = 0;
    m_tick = 0;
    TestFields fields;
    EXPECT_EQ(Run(ExchangeInMemory({Replying(kOkReply)}), fields), "");
    EXPECT_EQ(m_log.Entries(),
              std::vector<Text>{"2026/03/05" + kSentTo + "0911" + kResult + kSent});
}

TEST_F(SendRunTest, SecondRunAppendsAfterTheFirst) {
    GatewayExchange& exchange = ExchangeInMemory({Replying(kOkReply), Replying(kOkReply)});
    TestFields fields;
    fields.recipients = "first";
    EXPECT_EQ(Run(exchange, fields), "");
    fields.recipients = "second";
    EXPECT_EQ(Run(exchange, fields), "");
    EXPECT_EQ(LogFile(), "2026/03/05 09:30:00" + kSentTo + "first" + kResult + kSent + "\r\n" +
                             "2026/03/05 09:30:01" + kSentTo + "second" + kResult + kSent + "\r\n");
}

// A new process has a new log and a new run; what earlier ones wrote stays.
TEST_F(SendRunTest, RestartKeepsTheFileOfAnEarlierProcess) {
    WriteFileBytes(m_dir.Path() / "SMSLog.txt", "earlier process\r\n");
    TestFields fields;
    EXPECT_EQ(Run(ExchangeInMemory({Replying(kOkReply)}), fields), "");
    EXPECT_EQ(LogFile(), "earlier process\r\n" + Joined());
}

// The saves after each recipient fail quietly; the run goes on, the last
// save reports, and the next run that can save writes every entry.
TEST_F(SendRunTest, FailedSaveIsReportedAtTheEndAndEntriesWaitForTheNextRun) {
    GatewayExchange& exchange =
        ExchangeInMemory({Replying(kOkReply), Replying(kOkReply), Replying(kOkReply)});
    fs::create_directory(m_dir.Path() / "SMSLog.txt");
    TestFields fields;
    fields.recipients = "1\r\n2";
    EXPECT_EQ(Run(exchange, fields), "Cannot create file SMSLog.txt");
    EXPECT_EQ(Dialer().DialCount(), 2u);
    EXPECT_EQ(m_log.Entries().size(), 2u);

    fs::remove(m_dir.Path() / "SMSLog.txt");
    fields.recipients = "3";
    EXPECT_EQ(Run(exchange, fields), "");
    EXPECT_EQ(m_log.Entries().size(), 3u);
    EXPECT_EQ(LogFile(), Joined());
}

// A failure that is no failed exchange ends the loop; the clean-up still
// drops the connection and saves, and the save's own failure takes precedence.
TEST_F(SendRunTest, BrokenOffRunCleansUpAndReportsTheRightFailure) {
    struct Case {
        const char* name;
        bool saveFails;
        std::string expected;
    };
    for (const Case& c : {Case{"save works", false, "field broken"},
                          Case{"save fails", true, "Cannot create file SMSLog.txt"}}) {
        SCOPED_TRACE(c.name);
        TempDirectory dir;
        if (c.saveFails) {
            fs::create_directory(dir.Path() / "SMSLog.txt");
        }
        // The open connection shows that the clean-up drops it.
        InMemoryExchange memory({Replying(kOkReply, Then::KeepOpen), Replying(kOkReply)});
        GatewayExchange& exchange = memory.Exchange();
        ActivityLog log;
        SendRunSeams seams = Seams();
        seams.workingDirectory = dir.Path();
        SendRun run(exchange, m_codes, log, seams);
        TestFields fields;
        fields.recipients = "1\r\n2\r\n3";
        int userNameReads = 0;
        // The third read of the user name is the second recipient's.
        fields.beforeRead = [&](const std::string& name) {
            if (name == "UserName" && ++userNameReads == 3) {
                throw Failure::Input("field broken");
            }
        };
        std::string message;
        try {
            run.Perform(fields);
        } catch (const Failure& failure) {
            message = failure.Message();
        }
        EXPECT_EQ(message, c.expected);
        EXPECT_EQ(memory.Dialer().DialCount(), 1u);
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(m_pauses.size(), 1u);
        EXPECT_FALSE(exchange.ConnectionOpen());
        if (!c.saveFails) {
            EXPECT_EQ(ReadFileBytes(dir.Path() / "SMSLog.txt"), log.Entries()[0] + "\r\n");
        }
        m_pauses.clear();
    }
}

// Emptying the proxy host stops using the proxy that an earlier run applied.
// Where each run connects is the subject, so the gateway and the proxy are
// real peers on loopback.
TEST_F(SendRunTest, EmptyProxyHostMeansNoProxyForThatRun) {
    LoopbackServer gateway({kOkReply});
    LoopbackServer proxy({kOkReply});
    GatewayExchange& exchange = Exchange(gateway.Url("/send"));
    TestFields fields;
    fields.proxyHost = "127.0.0.1";
    fields.proxyPort = proxy.Port();
    fields.proxyUserName = "pu";
    fields.proxyPassword = "pp";
    EXPECT_EQ(Run(exchange, fields), "");
    ASSERT_EQ(proxy.ConnectionCount(), 1u);
    const Text viaProxy = proxy.Requests()[0];
    // A request through a proxy names the full address in its first line, while a direct one names
    // only the path; this tells the two routes apart.
    EXPECT_TRUE(viaProxy.starts_with("POST " + gateway.Url("/send") + " HTTP/1.1\r\n"));
    EXPECT_NE(viaProxy.find("\r\nProxy-Authorization: Basic cHU6cHA=\r\n"), Text::npos);

    // Port and credentials stay filled in, so the empty host alone has to switch the proxy off on
    // the exchange that used it before.
    fields.proxyHost = "";
    EXPECT_EQ(Run(exchange, fields), "");
    EXPECT_EQ(proxy.ConnectionCount(), 1u);
    ASSERT_EQ(gateway.ConnectionCount(), 1u);
    EXPECT_TRUE(gateway.Requests()[0].starts_with("POST /send HTTP/1.1\r\n"));
    EXPECT_EQ(m_log.Entries().size(), 2u);
}

// While a request waits the user edits the fields: the line's result entry
// shows the edited line, the next request the edited password and message,
// and a line added meanwhile is not visited.
TEST_F(SendRunTest, FieldsEditedDuringARequestTakeEffectAtTheirNextRead) {
    TransportScript slow = Playing({kOkReply});
    slow.idleBeforeRead = 0;
    slow.idleSlices = 1;
    GatewayExchange& exchange = ExchangeInMemory({slow, Playing({kOkReply})});
    TestFields fields;
    fields.recipients = "0911\r\n0922";
    fields.message = "m1";
    std::optional<Text> statusWhileWaiting;
    exchange.SetIdleHook([&] {
        if (!statusWhileWaiting) {
            statusWhileWaiting = m_statuses.back();
            fields.password = "fakenew";
            fields.message = "m2";
            fields.recipients = "0911x\r\n0922\r\n0933";
        }
    });
    EXPECT_EQ(Run(exchange, fields), "");

    EXPECT_EQ(statusWhileWaiting, Notice("0911"));
    const std::vector<Text> requests = Dialer().Written();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[0].ends_with("CID=user&CPW=fakepw&N=0911&M=m1"));
    EXPECT_TRUE(requests[1].ends_with("CID=user&CPW=fakenew&N=0922&M=m2"));
    ASSERT_EQ(m_log.Entries().size(), 2u);
    EXPECT_TRUE(m_log.Entries()[0].ends_with(kSentTo + "0911x" + kResult + kSent));
    EXPECT_EQ(m_pauses.size(), 2u);
}

// Closing the window mid-request: the exchange gives up, the run logs it
// like any failed exchange, then stops and saves; no pause follows.
TEST_F(SendRunTest, CancelGivesUpTheExchangeAndEndsTheRun) {
    GatewayExchange& exchange = ExchangeInMemory({Playing({}), Playing({kOkReply})});
    SendRun run(exchange, m_codes, m_log, Seams());
    TestFields fields;
    fields.recipients = "0911\r\n0922";
    int nestedReads = -1;
    exchange.SetIdleHook([&] {
        if (nestedReads < 0) {
            // A second send command while the run waits does nothing.
            const std::size_t before = fields.reads.size();
            run.Perform(fields);
            nestedReads = static_cast<int>(fields.reads.size() - before);
            run.Cancel();
        }
    });
    EXPECT_NO_THROW(run.Perform(fields));

    EXPECT_EQ(nestedReads, 0);
    EXPECT_EQ(m_log.Entries(),
              (std::vector<Text>{"2026/03/05 09:30:00" + kError +
                                     "Socket Error # 10004\r\nInterrupted system call." +
                                     kMayHaveReceivedLogged,
                                 "2026/03/05 09:30:01" + kSentTo + "0911" + kResult}));
    EXPECT_TRUE(m_pauses.empty());
    EXPECT_EQ(Dialer().DialCount(), 1u);
    EXPECT_EQ(LogFile(), Joined());
    EXPECT_FALSE(exchange.ConnectionOpen());
}

// A close made during the pause waits in the front end's queue; the run lets
// the front end see it before the next request, so nothing more is posted.
TEST_F(SendRunTest, CloseDuringThePauseSendsNothingMore) {
    GatewayExchange& exchange = ExchangeInMemory({Replying(kOkReply), Replying(kOkReply)});
    TestFields fields;
    fields.recipients = "0911\r\n\r\n0922\r\n0933";
    bool closePending = false;
    SendRunSeams seams = Seams();
    seams.pause = [&](milliseconds length) {
        m_pauses.push_back(length);
        closePending = true;
    };
    std::optional<SendRun> run;
    seams.processEvents = [&] {
        fields.reads.emplace_back("(events)");
        if (closePending) {
            run->Cancel();
        }
    };
    run.emplace(exchange, m_codes, m_log, seams);
    EXPECT_NO_THROW(run->Perform(fields));

    EXPECT_EQ(fields.reads,
              (std::vector<std::string>{"UserName", "Password", "RecipientsText", "MessageText",
                                        "ProxyHost", "RecipientLineCount", "RecipientLine",
                                        "(events)", "RecipientLine", "UserName", "Password",
                                        "RecipientLine", "MessageText", "RecipientLine",
                                        "RecipientLine", "RecipientLine", "(events)"}));
    EXPECT_EQ(Dialer().DialCount(), 1u);
    EXPECT_EQ(m_statuses, (std::vector<Text>{Notice("0911"), kSent}));
    EXPECT_EQ(m_log.Entries(),
              std::vector<Text>{"2026/03/05 09:30:00" + kSentTo + "0911" + kResult + kSent});
    EXPECT_EQ(m_pauses.size(), 1u);
    EXPECT_EQ(LogFile(), Joined());
}

} // namespace
} // namespace httpsms
