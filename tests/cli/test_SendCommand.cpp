#include "tests/cli/CommandFixture.h"

#include <chrono>
#include <csignal>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace httpsms::cli {
namespace {

// 資料輸入不完整 ! as the program shows it.
const std::string kIncompleteShown = "\xE8\xB3\x87\xE6\x96\x99\xE8\xBC\xB8\xE5\x85\xA5\xE4\xB8"
                                     "\x8D\xE5\xAE\x8C\xE6\x95\xB4 !";
// 結果 as the program shows it.
const std::string kResultShown = "\xE7\xB5\x90\xE6\x9E\x9C";
// "; 錯誤發生 : ", "; 傳送給 : " and " ; 結果 : " of the log.
const Text kError = "\x3B\x20\xBF\xF9\xBB\x7E\xB5\x6F\xA5\xCD\x20\x3A\x20";
const Text kSentTo = "\x3B\x20\xB6\xC7\xB0\x65\xB5\xB9\x20\x3A\x20";
const Text kResult = "\x20\x3B\x20\xB5\xB2\xAA\x47\x20\x3A\x20";

struct StatusCase {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<ScriptedExchange> replies;
    int status;
    std::size_t requests;
    std::string errorHas;
    std::vector<std::string> environment = {kPasswordVariable};
    std::function<void(const std::filesystem::path&)> prepare = [](const std::filesystem::path&) {};
};

class ExitStatusTest : public CommandTest {};

// Status 2 is a refusal before anything happens: no request, no log file.
TEST_F(ExitStatusTest, EachOutcomeGivesItsStatus) {
    const std::vector<std::string> send{"-u", "acme", "-m", "hello", "--proxy", "PROXY"};
    const auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> arguments = send;
        arguments.insert(arguments.end(), more.begin(), more.end());
        return arguments;
    };
    const std::vector<StatusCase> cases = {
        {"every exchange succeeded", with({"0911", "0922"}), {kOkReply, kBadNumberReply}, 0, 2, ""},
        {"one exchange failed", with({"0911", "0922"}), {kOkReply, kServerError}, 1, 2, ""},
        {"no user", {"-m", "hello", "--proxy", "PROXY", "0911"}, {}, 2, 0, "--user"},
        {"no message", {"-u", "acme", "0911"}, {}, 2, 0, "no message"},
        {"no recipients", with({}), {}, 2, 0, "no recipients"},
        {"a password option",
         with({"--password=hunter2x", "0911"}),
         {},
         2,
         0,
         "--password is refused"},
        {"a short password option", with({"-phunter2x", "0911"}), {}, 2, 0, "HTTPSMS_PASSWORD"},
        {"no password and no terminal", with({"0911"}), {}, 2, 0, "no password", {}},
        {"an empty password", with({"0911"}), {}, 2, 0, kIncompleteShown, {"HTTPSMS_PASSWORD="}},
        {"an empty message",
         {"-u", "acme", "-m", "", "--proxy", "PROXY", "0911"},
         {},
         2,
         0,
         kIncompleteShown},
        {"an unreadable recipients file",
         with({"-t", "missing.txt"}),
         {},
         2,
         0,
         "cannot read missing.txt"},
        {"a character code page 950 lacks",
         with({"0911\xF0\x9F\x98\x80"}),
         {},
         2,
         0,
         "recipient argument 1, column 5: U+1F600"},
        {"a bad proxy port",
         {"-u", "acme", "-m", "x", "--proxy", "127.0.0.1:99999", "0911"},
         {},
         2,
         0,
         "--proxy"},
        {"an unknown encoding",
         with({"--encoding", "no-such-code", "0911"}),
         {},
         2,
         0,
         "unknown encoding"},
        {"standard input twice", {"-u", "acme", "-f", "-", "-t", "-"}, {}, 2, 0, "standard input"},
        {"a log that cannot be written",
         with({"0911"}),
         {kOkReply},
         3,
         0,
         "Cannot create file SMSLog.txt",
         {kPasswordVariable},
         [](const std::filesystem::path& directory) {
             std::filesystem::create_directory(directory / "SMSLog.txt");
         }},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory directory("httpsms-cli");
        LoopbackServer gateway(c.replies);
        c.prepare(directory.Path());
        std::vector<std::string> arguments = c.arguments;
        for (std::string& argument : arguments) {
            if (argument == "PROXY") {
                argument = "127.0.0.1:" + std::to_string(gateway.Port());
            }
        }
        const ProcessResult result =
            RunSendProcess({arguments, c.environment, directory.Path(), ""});
        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_EQ(gateway.ConnectionCount(), c.requests);
        EXPECT_NE(result.err.find(c.errorHas), std::string::npos) << result.err;
        EXPECT_EQ(result.err.find("hunter2x"), std::string::npos);
        if (c.status == 2) {
            EXPECT_FALSE(std::filesystem::exists(directory.Path() / "SMSLog.txt"));
        }
    }
}

// Root writes through a read-only mode, so the case only means something for
// an ordinary user.
TEST_F(ExitStatusTest, ReadOnlyDirectoryGivesStatusThree) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes into a read-only directory";
    }
    m_gateway.Add(kOkReply);
    Write("ErrCode.txt", kErrCode);
    ::chmod(m_directory.Path().c_str(), 0555);
    const ProcessResult result = Run({"-u", "acme", "-m", "hi", "--proxy", "PROXY", "0911"});
    ::chmod(m_directory.Path().c_str(), 0755);
    EXPECT_EQ(result.status, 3);
    EXPECT_NE(result.err.find("Cannot create file SMSLog.txt"), std::string::npos) << result.err;
}

class RunOutputTest : public CommandTest {};

TEST_F(RunOutputTest, LinesLogAndRetryFileForSuccessFailureAndBlankLines) {
    for (const Text& reply : {kOkReply, kBadNumberReply, kServerError}) {
        m_gateway.Add(reply);
    }
    Write("ErrCode.txt", kErrCode);
    Write("numbers.txt", "\n 0922 \n\t\n0933\n");
    const ProcessResult result = Run({"-u", "acme", "-m", "hello", "--proxy", "PROXY", "-t",
                                      "numbers.txt", "--failed-to", "retry.txt", "0911"});

    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_EQ(result.out, "[1/3] 0911  " + kResultShown +
                              " OK\n"
                              "[2/3]  0922   Bad number\n"
                              "[3/3] 0933  HTTP/1.1 500 Broken ()\n");
    EXPECT_NE(result.err.find("2 recipients sent, 1 exchange failed, 2 blank lines skipped"),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("log: " + (m_directory.Path() / "SMSLog.txt").string()),
              std::string::npos);
    EXPECT_EQ(WithoutStamps(Read("SMSLog.txt")),
              kSentTo + "0911" + kResult + "\xB5\xB2\xAA\x47 OK\r\n" + kSentTo + " 0922 " +
                  kResult + "Bad number\r\n" + kError + "HTTP/1.1 500 Broken\r\n" + kSentTo +
                  "0933" + kResult + "\r\n");
    EXPECT_EQ(Read("retry.txt"), "0933\n");
    const std::vector<Text> requests = m_gateway.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(BodyOf(requests[0]), "CID=acme&CPW=pa%26ss%3Dw0rd&N=0911&M=hello");
    EXPECT_EQ(BodyOf(requests[1]), "CID=acme&CPW=pa%26ss%3Dw0rd&N=+0922+&M=hello");
}

// A socket error's message spans two lines of the log but one of the output;
// the result text for the empty reply follows it when the table has one.
TEST_F(RunOutputTest, FailureMessageOnOneLineWithOrWithoutTable) {
    struct Case {
        const char* name;
        std::string table; // empty: no ErrCode.txt
        std::string line;
        std::string errorHas;
    };
    const std::vector<Case> cases = {
        {"no table", "", "[1/1] 0911  Socket Error # 10061 / Connection refused. ()\n",
         "Cannot open file ErrCode.txt"},
        {"a text for the empty code", "=No reply\r\n",
         "[1/1] 0911  Socket Error # 10061 / Connection refused. (No reply)\n",
         "1 exchange failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory directory("httpsms-cli");
        if (!c.table.empty()) {
            WriteFileBytes(directory.Path() / "ErrCode.txt", c.table);
        }
        const std::string refused = "127.0.0.1:" + std::to_string(UnusedLoopbackPort());
        const ProcessResult result =
            RunSendProcess({{"-u", "acme", "-m", "hi", "--proxy", refused, "0911"},
                            {kPasswordVariable},
                            directory.Path(),
                            ""});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, c.line);
        EXPECT_NE(result.err.find(c.errorHas), std::string::npos) << result.err;
        EXPECT_NE(ReadFileBytes(directory.Path() / "SMSLog.txt")
                      .find(kError + "Socket Error # 10061\r\nConnection refused.\r\n"),
                  std::string::npos);
    }
}

TEST_F(RunOutputTest, QuietShowsOnlyFailedRecipients) {
    m_gateway.Add(kOkReply);
    m_gateway.Add(kServerError);
    const ProcessResult result =
        Run({"-q", "-u", "acme", "-m", "hi", "--proxy", "PROXY", "0911", "0922"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "[2/2] 0922  HTTP/1.1 500 Broken ()\n");
    EXPECT_EQ(result.err, "httpsms-send: Cannot open file ErrCode.txt\n");
}

// -C moves only the table and the log; the files named on the command line
// stay relative to the working directory.
TEST_F(RunOutputTest, DirectoryOptionHoldsTableAndLogOnly) {
    m_gateway.Add(kOkReply);
    std::filesystem::create_directory(m_directory.Path() / "sms");
    Write("sms/ErrCode.txt", kErrCode);
    Write("numbers.txt", "0911\n");
    const ProcessResult result = Run({"-u", "acme", "-m", "hi", "--proxy", "PROXY", "-C", "sms",
                                      "-t", "numbers.txt", "--failed-to", "retry.txt"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "[1/1] 0911  " + kResultShown + " OK\n");
    EXPECT_EQ(WithoutStamps(Read("sms/SMSLog.txt")),
              kSentTo + "0911" + kResult + "\xB5\xB2\xAA\x47 OK\r\n");
    EXPECT_FALSE(Exists("SMSLog.txt"));
    EXPECT_TRUE(Exists("retry.txt"));
}

// The progress line is for a person at a terminal: drawn there in place and
// cleared before the summary, never written into a pipe. On a narrow
// terminal it is cut short, since a wrapped line cannot be redrawn in place.
TEST_F(RunOutputTest, ProgressLineOnlyOnATerminal) {
    for (const bool terminal : {true, false}) {
        SCOPED_TRACE(terminal ? "terminal" : "pipe");
        TempDirectory directory("httpsms-cli");
        LoopbackServer gateway({kOkReply, kOkReply});
        ProcessSetup setup{{"-u", "acme", "-m", "hi", "--proxy",
                            "127.0.0.1:" + std::to_string(gateway.Port()), "0911", "0922"},
                           {kPasswordVariable},
                           directory.Path(),
                           ""};
        setup.errorOnTerminal = terminal;
        const ProcessResult result = RunSendProcess(setup);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, "[1/2] 0911  \n[2/2] 0922  \n");
        const std::size_t drawn = result.err.find("\r[2/2] 0922  about ");
        const std::size_t cleared = result.err.rfind("\r\x1b[K");
        const std::size_t summary = result.err.find("2 recipients sent");
        ASSERT_NE(summary, std::string::npos) << result.err;
        if (terminal) {
            EXPECT_NE(result.err.find("\r[1/2] 0911  about 1 s left\x1b[K"), std::string::npos)
                << result.err;
            ASSERT_NE(drawn, std::string::npos) << result.err;
            EXPECT_LT(drawn, cleared);
            EXPECT_EQ(cleared + 4, summary - std::string("httpsms-send: ").size());
            setup.terminalColumns = 16;
            gateway.Add(kOkReply);
            gateway.Add(kOkReply);
            const ProcessResult narrow = RunSendProcess(setup);
            EXPECT_NE(narrow.err.find("\r[1/2] 0911  abo\x1b[K"), std::string::npos) << narrow.err;
        } else {
            EXPECT_EQ(result.err.find('\r'), std::string::npos) << result.err;
            EXPECT_EQ(result.err.find('\x1b'), std::string::npos) << result.err;
        }
    }
}

class InterruptTest : public CommandTest {};

// The request waits on a gateway that never answers; the signal gives it up
// as closing the window does, and a second signal does not skip the save.
// The gateway had the whole request: its line is unsure, not to be retried.
TEST_F(InterruptTest, SignalGivesUpTheExchangeSavesAndExits130) {
    struct Case {
        const char* name;
        int signal;
        int count;
        int status;
    };
    for (const Case c : {Case{"SIGINT", SIGINT, 1, 130}, Case{"SIGTERM", SIGTERM, 1, 130},
                         Case{"two SIGINTs", SIGINT, 2, 130}, Case{"SIGHUP", SIGHUP, 1, 129},
                         Case{"SIGUSR1", SIGUSR1, 1, 130}, Case{"SIGALRM", SIGALRM, 1, 130}}) {
        SCOPED_TRACE(c.name);
        TempDirectory directory("httpsms-cli");
        LoopbackServer gateway({ScriptedExchange("", AfterSend::StaySilent), kOkReply});
        SendProcess process(
            {{"-u", "acme", "-m", "hi", "--proxy", "127.0.0.1:" + std::to_string(gateway.Port()),
              "--failed-to", "retry.txt", "--unsure-to", "unsure.txt", "0911", "", "0922"},
             {kPasswordVariable},
             directory.Path(),
             ""});
        while (gateway.Requests().empty() || BodyOf(gateway.Requests()[0]).empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        for (int i = 0; i < c.count; ++i) {
            process.Signal(c.signal);
        }
        const ProcessResult result = process.Finish();

        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_EQ(gateway.ConnectionCount(), 1u);
        EXPECT_EQ(WithoutStamps(ReadFileBytes(directory.Path() / "SMSLog.txt")),
                  kError + "Socket Error # 10004\r\nInterrupted system call.\r\n" + kSentTo +
                      "0911" + kResult + "\r\n");
        EXPECT_EQ(ReadFileBytes(directory.Path() / "retry.txt"), "0922\n");
        EXPECT_EQ(ReadFileBytes(directory.Path() / "unsure.txt"), "0911\n");
        EXPECT_EQ(result.out, "[1/2] 0911  Socket Error # 10004 / Interrupted system call. () - "
                              "the gateway may have received it: check before sending again\n");
        EXPECT_NE(result.err.find("httpsms-send: 0911: the gateway may have received it"),
                  std::string::npos)
            << result.err;
        EXPECT_NE(result.err.find("0 recipients sent, 0 exchanges failed, 1 unsure (the gateway "
                                  "may have received it: check before sending again), 0 blank "
                                  "lines skipped, 1 not reached"),
                  std::string::npos)
            << result.err;
    }
}

// Still waiting for recipient lines on standard input, the program ends at
// the signal: nothing sent, nothing logged.
TEST_F(InterruptTest, SignalWhileReadingStandardInputEndsWithNothingSent) {
    ProcessSetup setup = Setup({"-u", "acme", "-m", "hi", "--proxy", "PROXY", "-t", "-"});
    setup.input = "0911\n";
    setup.holdInput = true;
    SendProcess process(setup);
    while (!process.Settled()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    process.Signal(SIGINT);
    const ProcessResult result = process.Finish();
    EXPECT_EQ(result.status, 130);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(m_gateway.ConnectionCount(), 0u);
    EXPECT_FALSE(Exists("SMSLog.txt"));
}

} // namespace
} // namespace httpsms::cli
