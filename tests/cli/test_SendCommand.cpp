#include "sending/BuildSettings.h"
#include "tests/cli/CommandFixture.h"
#include "tests/support/PostOutcome.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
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
// These are code page 950 bytes, as the log file holds them, while the output shows UTF-8. The
// word in kResult is B5 B2 AA 47 here and E7 B5 90 E6 9E 9C in kResultShown.
const Text kSentTo = "\x3B\x20\xB6\xC7\xB0\x65\xB5\xB9\x20\x3A\x20";
const Text kResult = "\x20\x3B\x20\xB5\xB2\xAA\x47\x20\x3A\x20";

// One run and its outcome. The members from environment on have defaults, so a row that needs
// nothing special stops after errorHas.
struct StatusCase {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<ScriptedExchange> replies;
    int status;
    // Compared with the number of connections, so a connection that carries no request would count
    // as well.
    std::size_t requests;
    // An empty text is found in any string, so rows that give "" leave standard error unchecked.
    std::string errorHas;
    std::vector<std::string> environment = {kPasswordVariable};
    // Runs on the row's own directory before the command starts; the default does nothing.
    std::function<void(const std::filesystem::path&)> prepare = [](const std::filesystem::path&) {};
    // Needs a process of its own: one without a terminal to ask on.
    bool process = false;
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
        {"no password and no terminal",
         with({"0911"}),
         {},
         2,
         0,
         "no password",
         {},
         [](const std::filesystem::path&) {},
         true},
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
        {"a lone - as a number", with({"0911", "-"}), {}, 2, 0, "give -t -"},
        {"an IPv6 proxy",
         {"-u", "acme", "-m", "x", "--proxy", "[::1]:3128", "0911"},
         {},
         2,
         0,
         "--proxy: an IPv6 address cannot be used"},
        {"an escape sequence in a recipient argument",
         with({"0911", "09\x1b[2J22"}),
         {},
         2,
         0,
         "recipient argument 2 holds the control byte 0x1B"},
        {"a NUL in a recipient file's line",
         with({"-t", "numbers.txt"}),
         {},
         2,
         0,
         "recipient numbers.txt:2 holds the control byte 0x00",
         {kPasswordVariable},
         [](const std::filesystem::path& directory) {
             WriteFileBytes(directory / "numbers.txt", std::string("0911\n0911\0"
                                                                   "999\n",
                                                                   14));
         }},
        // A list is its lines: none is an empty list, a blank one alone is
        // a list that sends nothing.
        {"a recipients file with no line",
         with({"-t", "numbers.txt"}),
         {},
         2,
         0,
         kIncompleteShown + " (empty: the recipients)",
         {kPasswordVariable},
         [](const std::filesystem::path& directory) {
             WriteFileBytes(directory / "numbers.txt", "");
         }},
        {"a recipients file of one blank line",
         with({"-t", "numbers.txt"}),
         {},
         0,
         0,
         "0 recipients sent, 0 exchanges failed, 1 blank line skipped",
         {kPasswordVariable},
         [](const std::filesystem::path& directory) {
             WriteFileBytes(directory / "numbers.txt", "\r\n");
         }},
        {"an empty argument alone",
         with({""}),
         {},
         0,
         0,
         "0 recipients sent, 0 exchanges failed, 1 blank line skipped"},
        {"an unknown option", with({"-v", "0911"}), {}, 2, 0, "unknown option -v\n"},
        {"a user name that starts with -p",
         {"-u", "-pat", "-m", "hello", "--proxy", "PROXY", "0911"},
         {kOkReply},
         0,
         1,
         ""},
        {"a number after the end of the options", with({"--", "-p0911"}), {kOkReply}, 0, 1, ""},
        {"a misspelt password option, its value unshown",
         with({"--PASSWORD=hunter2x", "0911"}),
         {},
         2,
         0,
         "unknown option --PASSWORD\n"},
        {"a made-up password option",
         with({"--pw=hunter2x", "0911"}),
         {},
         2,
         0,
         "unknown option --pw\n"},
        {"an option given twice",
         with({"-m", "again", "0911"}),
         {},
         2,
         0,
         "--message is given 2 times; give it once"},
        {"an empty user name",
         {"-u", "", "-m", "hello", "--proxy", "PROXY", "0911"},
         {},
         2,
         0,
         kIncompleteShown + " (empty: --user)"},
        {"an empty password and message",
         {"-u", "acme", "-m", "", "--proxy", "PROXY", "0911"},
         {},
         2,
         0,
         kIncompleteShown + " (empty: the password, the message)",
         {"HTTPSMS_PASSWORD="}},
        {"--failed-to naming the log",
         with({"--failed-to", "./SMSLog.txt", "0911"}),
         {},
         2,
         0,
         "--failed-to ./SMSLog.txt is SMSLog.txt"},
        {"--unsure-to naming the table of -C, spelt otherwise",
         with({"-C", "sms", "--unsure-to", "sms/../sms/ErrCode.txt", "0911"}),
         {},
         2,
         0,
         "is ErrCode.txt of -C",
         {kPasswordVariable},
         [](const std::filesystem::path& directory) {
             std::filesystem::create_directory(directory / "sms");
             WriteFileBytes(directory / "sms" / "ErrCode.txt", kErrCode);
         }},
        {"--failed-to and --unsure-to one file",
         with({"--failed-to", "retry.txt", "--unsure-to", "./retry.txt", "0911"}),
         {},
         2,
         0,
         "--failed-to and --unsure-to name the same file"},
        {"--failed-to a dangling link to the log of -C",
         with({"-C", "sms", "--failed-to", "retry.txt", "0911"}),
         {},
         2,
         0,
         "--failed-to retry.txt is SMSLog.txt of -C",
         {kPasswordVariable},
         [](const std::filesystem::path& directory) {
             std::filesystem::create_directory(directory / "sms");
             std::filesystem::create_symlink("sms/SMSLog.txt", directory / "retry.txt");
         }},
        {"--failed-to a dangling link to --unsure-to",
         with({"--failed-to", "retry.txt", "--unsure-to", "unsure.txt", "0911"}),
         {},
         2,
         0,
         "--failed-to and --unsure-to name the same file",
         {kPasswordVariable},
         [](const std::filesystem::path& directory) {
             std::filesystem::create_symlink("unsure.txt", directory / "retry.txt");
         }},
        {"a password file of endless zeros",
         with({"--password-file", "/dev/zero", "0911"}),
         {},
         2,
         0,
         "the first line of /dev/zero is longer than 4096 bytes"},
        {"a --sent-code that holds a colon",
         with({"--sent-code", "1,0:ok", "0911"}),
         {},
         2,
         0,
         "--sent-code 0:ok can never match"},
        {"a --sent-code that holds a line break",
         with({"--sent-code", "0\n", "0911"}),
         {},
         2,
         0,
         "--sent-code holds a line break"},
        {"an unmatchable --sent-code under --check",
         with({"--check", "--sent-code", "0:ok", "0911"}),
         {},
         2,
         0,
         "--sent-code 0:ok can never match"},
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
        const ProcessSetup setup{arguments, c.environment, directory.Path(), ""};
        const ProcessResult result = c.process ? RunSendProcess(setup) : RunCommandInProcess(setup);
        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_EQ(gateway.ConnectionCount(), c.requests);
        if (c.status == 2 && c.requests == 0) {
            EXPECT_EQ(result.out, "");
        }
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
    // Has to come before the directory is made read-only, as no file could be created there
    // afterwards.
    Write("ErrCode.txt", kErrCode);
    ::chmod(m_directory.Path().c_str(), 0555);
    // The mode is put back straight after the run and before the checks, because files cannot be
    // removed from a directory that denies writing.
    const ProcessResult result = Run({"-u", "acme", "-m", "hi", "--proxy", "PROXY", "0911"});
    ::chmod(m_directory.Path().c_str(), 0755);
    EXPECT_EQ(result.status, 3);
    EXPECT_NE(result.err.find("Cannot create file SMSLog.txt"), std::string::npos) << result.err;
}

// A working directory removed under the program is said in its own words,
// with the status of a file it cannot write, by a send and a check alike.
TEST_F(ExitStatusTest, RemovedWorkingDirectoryIsSaidInTheProgramsOwnWords) {
    const std::vector<std::vector<std::string>> extras = {
        {}, {"--check"}, {"--failed-to", "retry.txt"}, {"-C", "TOP", "--unsure-to", "unsure.txt"}};
    for (const std::vector<std::string>& extra : extras) {
        SCOPED_TRACE(extra.empty() ? "a send" : extra[0]);
        const TempDirectory top("httpsms-cli");
        std::filesystem::create_directory(top.Path() / "gone");
        std::vector<std::string> arguments{"-u", "acme", "-m", "hi", "--proxy", "PROXY", "0911"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        std::replace(arguments.begin(), arguments.end(), std::string("TOP"), top.Path().string());
        ProcessSetup setup = Setup(arguments);
        setup.directory = top.Path() / "gone";
        setup.program = {"/bin/sh", "-c", "rmdir \"$(pwd)\" && exec \"$0\" \"$@\"",
                         HTTPSMS_SEND_PROGRAM};
        const ProcessResult result = RunSendProcess(setup);
        EXPECT_EQ(result.status, 3) << result.err;
        EXPECT_NE(result.err.find("httpsms-send: the working directory no longer exists"),
                  std::string::npos)
            << result.err;
        EXPECT_EQ(result.err.find("filesystem error"), std::string::npos) << result.err;
    }
    EXPECT_EQ(m_gateway.ConnectionCount(), 0u);
}

// Nothing is sent that could not be logged or listed afterwards: the check
// finds the same and says so with the same status.
TEST_F(ExitStatusTest, FilesThatCannotBeWrittenStopTheSendAndTheCheck) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::function<void(const std::filesystem::path&)> prepare;
        std::string errorHas;
    };
    // Gives a prepare function that makes a FIFO of that name. The pointer is captured by value
    // and points to a literal, so it stays valid after this call. Opening a FIFO for writing
    // normally blocks until a reader comes, so these rows also show that the command does not
    // hang.
    const auto fifo = [](const char* name) {
        return [name](const std::filesystem::path& directory) {
            ::mkfifo((directory / name).c_str(), 0644);
        };
    };
    const std::vector<Case> cases = {
        {"a directory as the log",
         {},
         [](const std::filesystem::path& directory) {
             // The name is taken by a directory, so the log cannot be opened.
             std::filesystem::create_directory(directory / "SMSLog.txt");
         },
         "Cannot create file SMSLog.txt"},
        {"a FIFO as the log", {}, fifo("SMSLog.txt"), "Cannot create file SMSLog.txt"},
        {"--failed-to in a missing folder",
         {"--failed-to", "no/such/retry.txt"},
         [](const std::filesystem::path&) {},
         "cannot write no/such/retry.txt: No such file or directory"},
        {"a FIFO as --failed-to", {"--failed-to", "retry"}, fifo("retry"), "cannot write retry"},
        {"a directory as --unsure-to",
         {"--unsure-to", "unsure"},
         [](const std::filesystem::path& directory) {
             // Same obstacle as for the log, but the message must name the file given with the
             // option.
             std::filesystem::create_directory(directory / "unsure");
         },
         "cannot write unsure: "},
    };
    for (const Case& c : cases) {
        // Both ways of running share one expectation, so a check that promises a start the send
        // would refuse fails here.
        for (const bool check : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (check ? ", --check" : ", send"));
            TempDirectory directory("httpsms-cli");
            LoopbackServer gateway({kOkReply});
            c.prepare(directory.Path());
            std::vector<std::string> arguments{
                "-u", "acme", "-m", "hi", "--proxy", "127.0.0.1:" + std::to_string(gateway.Port())};
            arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
            arguments.push_back("0912345678");
            if (check) {
                arguments.push_back("--check");
            }
            const ProcessResult result =
                RunCommandInProcess({arguments, {kPasswordVariable}, directory.Path(), ""});
            // Status 3 sets trouble with the run's own files apart from status 2, a refusal of the
            // input.
            EXPECT_EQ(result.status, 3) << result.err;
            EXPECT_EQ(gateway.ConnectionCount(), 0u);
            EXPECT_NE(result.err.find(c.errorHas), std::string::npos) << result.err;
        }
    }
}

// Out of descriptors, wherever the run gives out (reading the list, at a
// retry file, the log, the exchange's own, a connection), the list it was
// given is still there to send again, even when it is the list the run
// read, and a run that began says what it did. The limits rise until a run
// has all it needs; the gateway's port has nothing listening, since a
// loopback server inside the test would lack descriptors too.
TEST_F(ExitStatusTest, RunOutOfDescriptorsKeepsEveryLineNotSentAndSaysSo) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers' own checks need descriptors (UndefinedBehaviorSanitizer's "
                    "type check opens a pipe), so they fail before the program does";
#endif
    const std::string list = "0911111111\n0922222222\n";
    const int closedPort = [] { return LoopbackServer().Port(); }();
    for (int left = 0; left <= 16; ++left) {
        SCOPED_TRACE(std::to_string(left) + " descriptors left");
        TempDirectory directory("httpsms-cli");
        WriteFileBytes(directory.Path() / "retry.txt", list);
        ProcessSetup setup{{"-u", "acme", "-m", "hi", "--proxy",
                            "127.0.0.1:" + std::to_string(closedPort), "-t", "retry.txt",
                            "--failed-to", "retry.txt"},
                           {kPasswordVariable},
                           directory.Path(),
                           ""};
        setup.descriptorsLeft = left;
        const ProcessResult result = RunCommandInProcess(setup);
        EXPECT_EQ(ReadFileBytes(directory.Path() / "retry.txt"), list) << result.err;
        if (result.status == 2) {
            EXPECT_NE(result.err.find("cannot read retry.txt"), std::string::npos) << result.err;
            continue;
        }
        EXPECT_NE(result.err.find("0 recipients sent"), std::string::npos) << result.err;
        if (result.status == 1) {
            EXPECT_NE(result.out.find("[2/2] 0922222222  Socket Error # 10061"), std::string::npos)
                << result.out;
            return;
        }
        EXPECT_EQ(result.status, 3) << result.err;
    }
    ADD_FAILURE() << "no run had the descriptors it needs";
}

// Input that does not fit in memory is refused like any other bad input:
// nothing sent, no log made, no std::terminate.
TEST_F(ExitStatusTest, InputBeyondMemoryIsRefusedWithNothingSent) {
#if defined(__SANITIZE_ADDRESS__)
    // Skipped rather than failed, since under that tool the program would not get as far as
    // reading.
    GTEST_SKIP() << "AddressSanitizer takes more address space than the limit leaves";
#endif
    for (const bool check : {false, true}) {
        SCOPED_TRACE(check ? "--check" : "send");
        // /dev/zero never ends and holds no line break, so the program goes on collecting one line
        // until memory runs out.
        ProcessSetup setup =
            Setup({"-u", "acme", "-m", "hi", "--proxy", "PROXY", "-t", "/dev/zero"});
        if (check) {
            setup.arguments.push_back("--check");
        }
        // Keeps the failure quick, instead of filling the machine's memory. The run needs its own
        // process, as the same limit set inside the test would bind the test too.
        setup.addressSpace = 400'000'000;
        const ProcessResult result = RunSendProcess(setup);
        EXPECT_EQ(result.status, 2) << result.err;
        // The whole of standard error is compared, so nothing may precede or follow this one
        // sentence.
        EXPECT_EQ(result.err, "httpsms-send: out of memory while reading the input\n");
        EXPECT_FALSE(Exists("SMSLog.txt"));
    }
    EXPECT_EQ(m_gateway.ConnectionCount(), 0u);
}

TEST_F(ExitStatusTest, ClosedStandardInputIsSaidToBeClosed) {
    ProcessSetup setup = Setup({"-u", "acme", "-m", "hi", "--proxy", "PROXY", "-t", "-"});
    // Closed is not the same as empty: an empty input would read as a list without recipients,
    // while a closed one fails on reading and has to be reported as such.
    setup.closeInput = true;
    const ProcessResult result = RunSendProcess(setup);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "httpsms-send: cannot read standard input: standard input is closed\n");
    EXPECT_EQ(m_gateway.ConnectionCount(), 0u);
}

// A full disk under standard output neither stops the run nor goes unsaid.
TEST_F(ExitStatusTest, OutputThatCannotBeWrittenGivesStatusThreeAfterTheWholeRun) {
    m_gateway.Add(kOkReply);
    m_gateway.Add(kOkReply);
    ProcessSetup setup = Setup({"-u", "acme", "-m", "hi", "--proxy", "PROXY", "0911", "0922"});
    // Opening /dev/full works, but writes to it fail for lack of space, so the trouble shows only
    // once output is written.
    setup.outputFile = "/dev/full";
    const ProcessResult result = RunCommandInProcess(setup);
    EXPECT_EQ(result.status, 3);
    // Both recipients are still contacted and both are in the log; the lost output changes the
    // status, not the sending.
    EXPECT_EQ(m_gateway.ConnectionCount(), 2u);
    EXPECT_EQ(SplitLines(Read("SMSLog.txt")).size(), 2u);
    EXPECT_NE(result.err.find("2 recipients sent"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("standard output could not be written whole"), std::string::npos)
        << result.err;
}

TEST_F(ExitStatusTest, VersionNamesTheBuiltInGatewayAndTrustAndHelpFitsEightyColumns) {
    // The expected text is put together from the build's own settings, so the test holds for
    // whatever gateway and trust were built in.
    const ProcessResult version = Run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("httpsms-send ") + HTTPSMS_VERSION +
                               "\ngateway: " + HTTPSMS_DEFAULT_GATEWAY_URL +
                               "\nhttps trust: " + HTTPSMS_TRUST_DESCRIPTION + "\n");
    const ProcessResult help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const Text& line : SplitLines(help.out)) {
        // size() counts bytes, which equals columns as long as the help text is ASCII.
        EXPECT_LE(line.size(), 80u) << line;
    }
}

// A log that takes no bytes (a full device) fails every save after the
// start; the summary must not point at a log that holds nothing of the run.
TEST_F(ExitStatusTest, SummarySaysTheLogWasNotSaved) {
    // Device 1, 7 is /dev/full on Linux. Under the log's name it opens without trouble and then
    // refuses the bytes, unlike a directory there, which stops the run before it sends.
    if (::mknod((m_directory.Path() / "SMSLog.txt").c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
        GTEST_SKIP() << "making a device takes root";
    }
    m_gateway.Add(kOkReply);
    const ProcessResult result = Run({"-u", "acme", "-m", "hi", "--proxy", "PROXY", "0911"});
    EXPECT_EQ(result.status, 3) << result.err;
    // The exchange did take place: the log passed the check at the start and failed only when
    // saved.
    EXPECT_EQ(m_gateway.ConnectionCount(), 1u);
    EXPECT_NE(result.err.find("httpsms-send: Stream write error\n"), std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("; log NOT saved: " + (m_directory.Path() / "SMSLog.txt").string()),
              std::string::npos)
        << result.err;
}

class RunOutputTest : public CommandTest {};

// Only a line the gateway certainly did not get, or refused, is offered for
// a second try; one whose request went out whole without a reply may have
// been sent, and is listed apart.
TEST_F(RunOutputTest, FailedRefusedAndUnsureLinesGoToTheirOwnFiles) {
    m_gateway.Add(kOkReply);
    m_gateway.Add(Text("HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\nOk:fine"));
    m_gateway.Add(kBadNumberReply);
    m_gateway.Add(ScriptedExchange("", AfterSend::Close));
    m_gateway.Add(kClientError);
    Write("ErrCode.txt", kErrCode);
    const ProcessResult result =
        Run({"-u", "acme", "-m", "hi", "--proxy", "PROXY", "--sent-code", "0,OK", "--failed-to",
             "retry.txt", "--unsure-to", "unsure.txt", "0911", "0922", "0933", "0944", "0955"});
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_EQ(result.out, "[1/5] 0911  " + kResultShown +
                              " OK\n"
                              "[2/5] 0922  \n"
                              "[3/5] 0933  refused by the gateway: Bad number\n"
                              "[4/5] 0944  Connection Closed Gracefully. () - the gateway may "
                              "have received it: check before sending again\n"
                              "[5/5] 0955  HTTP/1.1 400 Bad Request ()\n");
    EXPECT_EQ(Read("retry.txt"), "0933\n0955\n");
    EXPECT_EQ(Read("unsure.txt"), "0944\n");
    EXPECT_NE(result.err.find("httpsms-send: 0944: the gateway may have received it: check "
                              "before sending again\n"),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("2 recipients sent, 1 exchange failed, 1 refused by the gateway, 1 "
                              "unsure (the gateway may have received it: check before sending "
                              "again), 0 blank lines skipped in "),
              std::string::npos)
        << result.err;
}

// Once the whole request went out, only a 4xx or a refusal puts the line in
// --failed-to, which the second try sends again; every other reply short of
// a success read whole goes to --unsure-to and is not sent again.
TEST_F(RunOutputTest, OnlyARefusedRequestIsSentAgainOnTheSecondTry) {
    struct Case {
        const char* name;
        ScriptedExchange reply;
        std::string column;
        std::string retry;
        std::string unsure;
    };
    const std::string note = " - the gateway may have received it: check before sending again";
    const auto close = [](Text bytes) {
        return ScriptedExchange(std::move(bytes), AfterSend::Close);
    };
    const std::vector<Case> cases = {
        {"201", close("HTTP/1.1 201 Created\r\nContent-Length: 4\r\n\r\n0:ok"), "SENT-OK", "", ""},
        {"reply code with a line end", close("HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\n0\r\n"),
         "", "", ""},
        {"refused", close(kBadNumberReply), "refused by the gateway: reply code \"-3\"", "0911\n",
         ""},
        {"404", close("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"),
         "HTTP/1.1 404 Not Found (NO REPLY)", "0911\n", ""},
        {"201 with a location",
         close("HTTP/1.1 201 Created\r\nLocation: /sms/1\r\nContent-Length: 4\r\n\r\n0:ok"),
         "HTTP/1.1 201 Created (NO REPLY)" + note, "", "0911\n"},
        {"200 with a location",
         close("HTTP/1.1 200 OK\r\nLocation: /done\r\nContent-Length: 4\r\n\r\n0:ok"),
         "HTTP/1.1 200 OK (NO REPLY)" + note, "", "0911\n"},
        {"101", ScriptedExchange("HTTP/1.1 101 Switching Protocols\r\n\r\n", AfterSend::KeepOpen),
         "HTTP/1.1 101 Switching Protocols (NO REPLY)" + note, "", "0911\n"},
        {"status line cut inside the code", close("HTTP/1.1 20"), "HTTP/1.1 20 (NO REPLY)" + note,
         "", "0911\n"},
        {"status line cut after the code", close("HTTP/1.1 200"),
         "Undefined situation (NO REPLY)" + note, "", "0911\n"},
        {"a proxy's 502", close("HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n"),
         "HTTP/1.1 502 Bad Gateway (NO REPLY)" + note, "", "0911\n"},
        {"a proxy's 503", close("HTTP/1.1 503 Unavailable\r\nContent-Length: 0\r\n\r\n"),
         "HTTP/1.1 503 Unavailable (NO REPLY)" + note, "", "0911\n"},
        {"a proxy's 504", close("HTTP/1.1 504 Gateway Timeout\r\nContent-Length: 0\r\n\r\n"),
         "HTTP/1.1 504 Gateway Timeout (NO REPLY)" + note, "", "0911\n"},
        {"body cut short",
         close("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n9\r\n0:SENT-OK"),
         "Connection Closed Gracefully. (NO REPLY)" + note, "", "0911\n"},
    };
    Write("ErrCode.txt", "0=SENT-OK\r\n=NO REPLY\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer gateway({c.reply});
        const std::string proxy = "127.0.0.1:" + std::to_string(gateway.Port());
        ProcessResult result =
            RunCommandInProcess({{"-u", "acme", "-m", "hi", "--proxy", proxy, "--sent-code", "0",
                                  "--failed-to", "retry.txt", "--unsure-to", "unsure.txt", "0911"},
                                 {kPasswordVariable},
                                 m_directory.Path(),
                                 ""});
        EXPECT_EQ(result.out, "[1/1] 0911  " + c.column + "\n");
        EXPECT_EQ(result.status, c.retry.empty() && c.unsure.empty() ? 0 : 1) << result.err;
        EXPECT_EQ(Read("retry.txt"), c.retry);
        EXPECT_EQ(Read("unsure.txt"), c.unsure);

        LoopbackServer second({kOkReply});
        RunCommandInProcess({{"-u", "acme", "-m", "hi", "--proxy",
                              "127.0.0.1:" + std::to_string(second.Port()), "-t", "retry.txt"},
                             {kPasswordVariable},
                             m_directory.Path(),
                             ""});
        EXPECT_EQ(second.ConnectionCount(), c.retry.empty() ? 0u : 1u);
    }
}

// The second try of the README reads the list it then rewrites: the file is
// opened before the run without being emptied, and holds what is left after.
TEST_F(RunOutputTest, SecondTryRewritesTheListItRead) {
    m_gateway.Add(kOkReply);
    m_gateway.Add(kClientError);
    Write("retry.txt", "0911\n0922\n");
    const ProcessResult result =
        Run({"-u", "acme", "-m", "hi", "--proxy", "PROXY", "-t", "retry.txt", "--failed-to",
             "retry.txt", "--unsure-to", "unsure.txt"});
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_EQ(m_gateway.ConnectionCount(), 2u);
    EXPECT_EQ(Read("retry.txt"), "0922\n");
    EXPECT_EQ(Read("unsure.txt"), "");
}

// Without --sent-code no reply is judged: the refusal counts as sent.
TEST_F(RunOutputTest, WithoutSentCodesEveryReplyCountsAsSent) {
    m_gateway.Add(kBadNumberReply);
    const ProcessResult result =
        Run({"-u", "acme", "-m", "hi", "--proxy", "PROXY", "--failed-to", "retry.txt", "0911"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(Read("retry.txt"), "");
    // The blank count follows the failed count directly: without reply codes to judge by, the
    // summary has no figure for refusals.
    EXPECT_NE(result.err.find("1 recipient sent, 0 exchanges failed, 0 blank"), std::string::npos)
        << result.err;
}

TEST_F(RunOutputTest, LinesLogAndRetryFileForSuccessFailureAndBlankLines) {
    for (const Text& reply : {kOkReply, kBadNumberReply, kClientError}) {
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
                              "[3/3] 0933  HTTP/1.1 400 Bad Request ()\n");
    EXPECT_NE(result.err.find("2 recipients sent, 1 exchange failed, 2 blank lines skipped"),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("log: " + (m_directory.Path() / "SMSLog.txt").string()),
              std::string::npos);
    EXPECT_EQ(WithoutStamps(Read("SMSLog.txt")),
              kSentTo + "0911" + kResult + "\xB5\xB2\xAA\x47 OK\r\n" + kSentTo + " 0922 " +
                  kResult + "Bad number\r\n" + kError + "HTTP/1.1 400 Bad Request\r\n" + kSentTo +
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
    // The second table has one entry with nothing before the equals sign, so it gives a text for
    // the empty reply code. The printed line then ends in "(No reply)" instead of "()".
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
        // Nothing listens on this port, so the connection is refused at once and no gateway is
        // needed.
        const std::string refused = "127.0.0.1:" + std::to_string(UnusedLoopbackPort());
        const ProcessResult result =
            RunCommandInProcess({{"-u", "acme", "-m", "hi", "--proxy", refused, "--failed-to",
                                  "retry.txt", "--unsure-to", "unsure.txt", "0911"},
                                 {kPasswordVariable},
                                 directory.Path(),
                                 ""});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, c.line);
        EXPECT_NE(result.err.find(c.errorHas), std::string::npos) << result.err;
        // The log keeps the line break inside the message, where the output above has " / " in its
        // place.
        EXPECT_NE(ReadFileBytes(directory.Path() / "SMSLog.txt")
                      .find(kError + "Socket Error # 10061\r\nConnection refused.\r\n"),
                  std::string::npos);
        // A refused connection means the request never left, so the recipient goes to the retry
        // list and the unsure list stays empty.
        EXPECT_EQ(ReadFileBytes(directory.Path() / "retry.txt"), "0911\n");
        EXPECT_EQ(ReadFileBytes(directory.Path() / "unsure.txt"), "");
    }
}

TEST_F(RunOutputTest, QuietShowsOnlyFailedRecipients) {
    m_gateway.Add(kOkReply);
    m_gateway.Add(kClientError);
    const ProcessResult result =
        Run({"-q", "-u", "acme", "-m", "hi", "--proxy", "PROXY", "0911", "0922"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "[2/2] 0922  HTTP/1.1 400 Bad Request ()\n");
    EXPECT_EQ(result.err, "httpsms-send: Cannot open file ErrCode.txt\n");
}

// -C moves only the table and the log; the files named on the command line
// stay relative to the working directory.
TEST_F(RunOutputTest, DirectoryOptionHoldsTableAndLogOnly) {
    m_gateway.Add(kOkReply);
    // Made beforehand, along with its table, so that -C has a folder to point at.
    std::filesystem::create_directory(m_directory.Path() / "sms");
    Write("sms/ErrCode.txt", kErrCode);
    Write("numbers.txt", "0911\n");
    const ProcessResult result = Run({"-u", "acme", "-m", "hi", "--proxy", "PROXY", "-C", "sms",
                                      "-t", "numbers.txt", "--failed-to", "retry.txt"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "[1/1] 0911  " + kResultShown + " OK\n");
    EXPECT_EQ(WithoutStamps(Read("sms/SMSLog.txt")),
              kSentTo + "0911" + kResult + "\xB5\xB2\xAA\x47 OK\r\n");
    // The log must not appear in the working directory as well, while retry.txt, named on the
    // command line, must appear there and not under sms.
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
        const ProcessResult result = RunCommandInProcess(setup);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, "[1/2] 0911  \n[2/2] 0922  \n");
        // The three positions show the order of events: the last progress line drawn, the last
        // erasing of it, then the summary. The search for the erasing runs from the end, because
        // the sequence may occur earlier.
        const std::size_t drawn = result.err.find("\r[2/2] 0922  about ");
        const std::size_t cleared = result.err.rfind("\r\x1b[K");
        const std::size_t summary = result.err.find("2 recipients sent");
        ASSERT_NE(summary, std::string::npos) << result.err;
        if (terminal) {
            EXPECT_NE(result.err.find("\r[1/2] 0911  about 1 s left\x1b[K"), std::string::npos)
                << result.err;
            ASSERT_NE(drawn, std::string::npos) << result.err;
            EXPECT_LT(drawn, cleared);
            // The carriage return and the three-byte erase sequence are 4 bytes, so the summary's
            // prefix "httpsms-send: " must start right behind them, 14 characters ahead of the
            // text found.
            EXPECT_EQ(cleared + 4, summary - std::string("httpsms-send: ").size());
            // "[1/2] 0911  abo" is 15 characters, one fewer than the 16 columns, so the cursor
            // never reaches the edge and the line does not wrap.
            setup.terminalColumns = 16;
            // The second run sends to both recipients again, and the first run has used up the two
            // replies.
            gateway.Add(kOkReply);
            gateway.Add(kOkReply);
            const ProcessResult narrow = RunCommandInProcess(setup);
            EXPECT_NE(narrow.err.find("\r[1/2] 0911  abo\x1b[K"), std::string::npos) << narrow.err;
        } else {
            // Neither a carriage return nor an escape may reach a pipe, where they would end up in
            // a saved file.
            EXPECT_EQ(result.err.find('\r'), std::string::npos) << result.err;
            EXPECT_EQ(result.err.find('\x1b'), std::string::npos) << result.err;
        }
    }
}

class InterruptTest : public CommandTest {};

// The request waits on a gateway that never answers; the signal gives it up
// as closing the window does, and a second signal does not skip the save.
// SIGQUIT (Ctrl-\) too, whether it came in ignored (a shell's background
// job) or at its default, a core dump that would skip the save.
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
                         Case{"SIGUSR1", SIGUSR1, 1, 130}, Case{"SIGALRM", SIGALRM, 1, 130},
                         Case{"SIGQUIT", SIGQUIT, 1, 131}}) {
        SCOPED_TRACE(c.name);
        TempDirectory directory("httpsms-cli");
        LoopbackServer gateway({ScriptedExchange("", AfterSend::StaySilent), kOkReply});
        SendProcess process(
            {{"-u", "acme", "-m", "hi", "--proxy", "127.0.0.1:" + std::to_string(gateway.Port()),
              "--failed-to", "retry.txt", "--unsure-to", "unsure.txt", "--report", "report.csv",
              "0911", "", "0922"},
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
                  kError + "Socket Error # 10004\r\nInterrupted system call." +
                      kMayHaveReceivedLogged + "\r\n" + kSentTo + "0911" + kResult + "\r\n");
        EXPECT_EQ(ReadFileBytes(directory.Path() / "retry.txt"), "0922\n");
        EXPECT_EQ(ReadFileBytes(directory.Path() / "unsure.txt"), "0911\n");
        EXPECT_EQ(WithoutReportTimes(ReadFileBytes(directory.Path() / "report.csv")),
                  "\xEF\xBB\xBFsource,number,outcome,reply code,result,failure,failure kind,"
                  "parts,time\r\n"
                  "argument 1,0911,unsure,,,\"Socket Error # 10004\r\nInterrupted system "
                  "call.\",socket,1,TIME\r\n"
                  "argument 3,0922,not sent,,,not reached,,1,TIME\r\n");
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

// A run killed with no clean-up keeps the report's rows of the lines it was
// done with, as it keeps their log entries: each row is written whole the
// moment its outcome is known.
TEST_F(InterruptTest, KilledRunKeepsEveryReportRowBefore) {
    LoopbackServer gateway({kOkReply, kOkReply});
    SendProcess process(
        {{"-u", "acme", "-m", "hi", "--proxy", "127.0.0.1:" + std::to_string(gateway.Port()),
          "--report", "report.jsonl", "--report-format", "jsonl", "0911", "0922", "0933"},
         {kPasswordVariable},
         m_directory.Path(),
         ""});
    // Killed in the pause after the first recipient, once its row is there.
    while (!Exists("report.jsonl") || Read("report.jsonl").find('\n') == std::string::npos) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    process.Signal(SIGKILL);
    EXPECT_EQ(process.Finish().status, 128 + SIGKILL);
    EXPECT_EQ(gateway.Requests().size(), 1u);
    EXPECT_EQ(WithoutReportTimes(Read("report.jsonl")),
              "{\"source\":\"argument 1\",\"number\":\"0911\",\"outcome\":\"sent\","
              "\"reply_code\":\"0\",\"result\":\"\",\"failure\":null,\"failure_kind\":null,"
              "\"parts\":1,\"time\":\"TIME\"}\n");
}

// However the prompt is left, the terminal echoes again and the prompt's
// line is ended; while it waits, no core dump could hold the password.
TEST_F(InterruptTest, PasswordPromptLeftByAKeyPutsTheTerminalBack) {
    struct Case {
        const char* name;
        std::string key;
        int status;
    };
    rlimit before{};
    ::getrlimit(RLIMIT_CORE, &before);
    // The soft limit is raised to the hard one so that the program inherits more than zero where
    // the system allows it. Otherwise a limit of 0 read below could come from the shell and not
    // from the program.
    rlimit dumps = before;
    dumps.rlim_cur = dumps.rlim_max;
    ::setrlimit(RLIMIT_CORE, &dumps);
    // A terminal in its usual mode turns these bytes into SIGINT, SIGQUIT and end of input. The
    // first two end with 128 plus the signal's number, 130 and 131; the last leaves no password
    // and is refused with 2.
    for (const Case& c :
         {Case{"Ctrl-C", "\x03", 130}, Case{"Ctrl-\\", "\x1c", 131}, Case{"Ctrl-D", "\x04", 2}}) {
        SCOPED_TRACE(c.name);
        ProcessSetup setup = Setup({"-u", "acme", "-m", "hi", "--proxy", "PROXY", "0911"}, {});
        setup.askingTerminal = true;
        SendProcess process(setup);
        // Waits for the prompt and types nothing, so the program is held at the moment when its
        // limits have to be read.
        process.AnswerTerminal("Korvane password: ", "");
        std::ifstream limits("/proc/" + std::to_string(process.Pid()) + "/limits");
        std::string limitsText((std::istreambuf_iterator<char>(limits)), {});
        // The first figure in that row is the soft limit, which has to be 0 while the prompt
        // waits.
        EXPECT_NE(limitsText.find("Max core file size        0 "), std::string::npos) << limitsText;
        process.AnswerTerminal("", c.key);
        const ProcessResult result = process.Finish();
        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_TRUE(result.terminalEchoes);
        // The prompt is followed by the line end alone, so no typed key is shown and what the
        // shell prints next starts on a fresh line.
        EXPECT_TRUE(result.terminal.ends_with("Korvane password: \r\n")) << result.terminal;
    }
    ::setrlimit(RLIMIT_CORE, &before);
    EXPECT_EQ(m_gateway.ConnectionCount(), 0u);
}

// Still waiting for recipient lines on standard input, the program ends at
// the signal: nothing sent, nothing logged.
TEST_F(InterruptTest, SignalWhileReadingStandardInputEndsWithNothingSent) {
    ProcessSetup setup = Setup({"-u", "acme", "-m", "hi", "--proxy", "PROXY", "-t", "-"});
    setup.input = "0911\n";
    // The line is written but the input is kept open, so the program cannot take 0911 for the
    // whole list and goes on waiting.
    setup.holdInput = true;
    SendProcess process(setup);
    // The signal is held back until the process has settled, as one sent during its start would
    // test something else.
    while (!process.Settled()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    process.Signal(SIGINT);
    const ProcessResult result = process.Finish();
    // The same status as for a signal during a send, but here no exchange had begun, so there is
    // no log to save.
    EXPECT_EQ(result.status, 130);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(m_gateway.ConnectionCount(), 0u);
    EXPECT_FALSE(Exists("SMSLog.txt"));
}

} // namespace
} // namespace httpsms::cli
