#include "tests/cli/CommandFixture.h"

#include <chrono>
#include <clocale>
#include <csignal>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace httpsms::cli {
namespace {

// The Windows build's program under Wine, given to this build by
// -DHTTPSMS_WINDOWS_SEND_PROGRAM (what .ci/run does after the Windows build).
struct WindowsProgram {
    std::string program = HTTPSMS_WINDOWS_SEND_PROGRAM;
    std::string wine = HTTPSMS_WINE;
    std::string prefix = HTTPSMS_WINEPREFIX;
};

struct SameFieldsCase {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    int status = 0;
};

void PrintTo(const SameFieldsCase& row, std::ostream* out) {
    *out << row.name;
}

class WindowsProgramTest : public CommandTest, public testing::WithParamInterface<SameFieldsCase> {
  protected:
    struct Outcome {
        ProcessResult process;
        std::vector<Text> requests;
        std::string log;
        std::string retry;
        std::string report;
    };

    // One run of `program` (empty: the Linux command inside the test, with
    // its short pause) against a fresh gateway script, in a working
    // directory holding only the result table.
    Outcome RunWith(std::vector<std::string> program, std::vector<std::string> environment) {
        std::filesystem::remove(m_directory.Path() / "SMSLog.txt");
        std::filesystem::remove(m_directory.Path() / "report.csv");
        Write("numbers.txt", "0912345678\n0987654321\n");
        const std::size_t before = m_gateway.Requests().size();
        m_gateway.Add(kOkReply);
        m_gateway.Add(kBadNumberReply);
        std::vector<std::string> arguments = GetParam().arguments;
        arguments.insert(arguments.end(), {"--report", "report.csv"});
        ProcessSetup setup = Setup(std::move(arguments), std::move(environment));
        setup.program = std::move(program);
        const ProcessResult result =
            setup.program.empty() ? RunCommandInProcess(setup, m_pause) : RunSendProcess(setup);
        Outcome outcome{result,
                        {},
                        Read("SMSLog.txt"),
                        Exists("numbers.txt") ? Read("numbers.txt") : "",
                        WithoutReportTimes(Read("report.csv"))};
        const std::vector<Text> all = m_gateway.Requests();
        outcome.requests.assign(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        return outcome;
    }
};

// The same fields give the gateway the same bytes, and the log and the
// report the same entries, time stamps aside: the code page edge, the form encoding and the
// proxy's credentials are one code on both platforms.
TEST_P(WindowsProgramTest, SendsTheSameRequestsAndLogsTheSameEntriesAsLinux) {
    const WindowsProgram windows;
    if (windows.program.empty()) {
        GTEST_SKIP() << "configure with -DHTTPSMS_WINDOWS_SEND_PROGRAM=... to run it";
    }
    Write("ErrCode.txt", kErrCode);
    Write("proxy-password.txt", "se&cret\n");
    Write("password.txt", "pa&ss w0rd\r\nnot this line\n");
    // The two kinds of CSV a Traditional Chinese Excel saves: code page 950
    // (王小明, 許功蓋), UTF-8 with a mark.
    const auto customers = [](const std::string& wang, const std::string& xu) {
        return "Name,Mobile,Order\r\n" + wang + ",0912345678,\"A,1\"\r\n,,\r\n" + xu +
               ",0987654321,\"B\nnext\"\r\n";
    };
    Write("customers-950.csv", customers("\xA4\xFD\xA4\x70\xA9\xFA", "\xB3\x5C\xA5\x5C\xBB\x5C"));
    Write("customers-utf8.csv", "\xEF\xBB\xBF" + customers("\xE7\x8E\x8B\xE5\xB0\x8F\xE6\x98\x8E",
                                                           "\xE8\xA8\xB1\xE5\x8A\x9F\xE8\x93\x8B"));
    std::vector<std::string> environment = GetParam().environment;
    const Outcome linux = RunWith({}, environment);
    ASSERT_EQ(linux.process.status, GetParam().status) << linux.process.err;

    environment.push_back("WINEPREFIX=" + windows.prefix);
    environment.push_back("WINEDEBUG=-all");
    environment.push_back("HOME=" + m_directory.Path().string());
    const Outcome onWindows = RunWith({windows.wine, windows.program}, environment);
    EXPECT_EQ(onWindows.process.status, linux.process.status) << onWindows.process.err;
    EXPECT_EQ(onWindows.requests, linux.requests);
    EXPECT_EQ(WithoutStamps(onWindows.log), WithoutStamps(linux.log));
    EXPECT_EQ(onWindows.retry, linux.retry);
    EXPECT_EQ(onWindows.report, linux.report);
    EXPECT_NE(linux.report.find("0912345678,sent,0,"), std::string::npos) << linux.report;
    EXPECT_EQ(onWindows.requests.size(), 2u);
}

// Wine hands SIGINT to the program as Ctrl-C: the exchange in hand is given
// up and logged as on Linux, the recipients after it are not reached, and
// the exit status is 130.
TEST(WindowsInterruptTest, CtrlCGivesUpTheExchangeLogsItAndExits130LikeSigint) {
    const WindowsProgram windows;
    if (windows.program.empty()) {
        GTEST_SKIP() << "configure with -DHTTPSMS_WINDOWS_SEND_PROGRAM=... to run it";
    }
    struct Run {
        int status;
        std::string log;
    };
    const auto interrupted = [&](std::vector<std::string> program,
                                 std::vector<std::string> environment) {
        TempDirectory directory("httpsms-cli");
        LoopbackServer gateway({ScriptedExchange("", AfterSend::StaySilent), kOkReply});
        ProcessSetup setup{{"-u", "acme", "-m", "hi", "--proxy",
                            "127.0.0.1:" + std::to_string(gateway.Port()), "0911", "0922"},
                           std::move(environment),
                           directory.Path(),
                           ""};
        setup.program = std::move(program);
        SendProcess process(setup);
        while (gateway.Requests().empty() || BodyOf(gateway.Requests()[0]).empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        process.Signal(SIGINT);
        const ProcessResult result = process.Finish();
        return Run{result.status, WithoutStamps(ReadFileBytes(directory.Path() / "SMSLog.txt"))};
    };
    const Run linux = interrupted({}, {kPasswordVariable});
    const Run onWindows = interrupted({windows.wine, windows.program},
                                      {kPasswordVariable, "WINEPREFIX=" + windows.prefix,
                                       "WINEDEBUG=-all", "HOME=" + windows.prefix});
    EXPECT_EQ(linux.status, 130);
    EXPECT_EQ(onWindows.status, 130);
    EXPECT_NE(linux.log.find("Socket Error # 10004\r\nInterrupted system call."),
              std::string::npos);
    EXPECT_EQ(onWindows.log, linux.log);
}

// Files refused before anything is sent, by both programs alike: the log
// or the table named as a retry file however it is spelt, one file named
// twice, what is not a file to write lines to, a password file with no
// line to take. The system's own reason after the colon is each
// platform's.
TEST(WindowsRefusalTest, RefusesTheSameFilesWithTheSameStatusAsLinux) {
    const WindowsProgram windows;
    if (windows.program.empty()) {
        GTEST_SKIP() << "configure with -DHTTPSMS_WINDOWS_SEND_PROGRAM=... to run it";
    }
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        int status;
        std::string errorHas;
        std::function<void(const std::filesystem::path&)> prepare = [](const auto&) {};
    };
    const auto folder = [](const char* name) {
        return [name](const std::filesystem::path& directory) {
            std::filesystem::create_directory(directory / name);
        };
    };
    const std::vector<Case> cases = {
        {"the log as --failed-to",
         {"--failed-to", "./SMSLog.txt"},
         2,
         "--failed-to ./SMSLog.txt is SMSLog.txt"},
        {"the table of -C, spelt otherwise",
         {"-C", "sms", "--unsure-to", "sms/../sms/ErrCode.txt"},
         2,
         "is ErrCode.txt of -C",
         [](const std::filesystem::path& directory) {
             std::filesystem::create_directory(directory / "sms");
             WriteFileBytes(directory / "sms" / "ErrCode.txt", kErrCode);
         }},
        {"one file named twice, both there",
         {"--failed-to", "retry.txt", "--unsure-to", "./retry.txt"},
         2,
         "--failed-to and --unsure-to name the same file",
         [](const std::filesystem::path& directory) {
             WriteFileBytes(directory / "retry.txt", "");
         }},
        {"a dangling link to the log of -C",
         {"-C", "sms", "--failed-to", "retry.txt"},
         2,
         "--failed-to retry.txt is SMSLog.txt of -C",
         [](const std::filesystem::path& directory) {
             std::filesystem::create_directory(directory / "sms");
             std::filesystem::create_symlink("sms/SMSLog.txt", directory / "retry.txt");
         }},
        {"one list a dangling link to the other",
         {"--failed-to", "retry.txt", "--unsure-to", "unsure.txt"},
         2,
         "--failed-to and --unsure-to name the same file",
         [](const std::filesystem::path& directory) {
             std::filesystem::create_symlink("unsure.txt", directory / "retry.txt");
         }},
        {"the table of -C as the report, spelt otherwise",
         {"-C", "sms", "--report", "sms/../sms/ErrCode.txt"},
         2,
         "--report sms/../sms/ErrCode.txt is ErrCode.txt of -C: the report would replace it",
         [](const std::filesystem::path& directory) {
             std::filesystem::create_directory(directory / "sms");
             WriteFileBytes(directory / "sms" / "ErrCode.txt", kErrCode);
         }},
        {"the report a dangling link to a list",
         {"--failed-to", "retry.txt", "--report", "report.csv"},
         2,
         "--report and --failed-to name the same file",
         [](const std::filesystem::path& directory) {
             std::filesystem::create_symlink("retry.txt", directory / "report.csv");
         }},
        {"a folder as the report",
         {"--report", "report"},
         3,
         "cannot write report: ",
         folder("report")},
        {"a folder as --unsure-to",
         {"--unsure-to", "unsure"},
         3,
         "cannot write unsure: ",
         folder("unsure")},
        {"--failed-to in a missing folder",
         {"--failed-to", "no/such/retry.txt"},
         3,
         "cannot write no/such/retry.txt: "},
        {"a folder as the log", {}, 3, "Cannot create file SMSLog.txt", folder("SMSLog.txt")},
        {"a password file whose first line is too long",
         {"--password-file", "long.txt"},
         2,
         "the first line of long.txt is longer than 4096 bytes",
         [](const std::filesystem::path& directory) {
             WriteFileBytes(directory / "long.txt", std::string(5000, 'x') + "\n");
         }},
        {"a missing password file", {"--password-file", "none.txt"}, 2, "cannot read none.txt: "},
    };
    for (const Case& c : cases) {
        for (const bool onWindows : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (onWindows ? ", Windows" : ", Linux"));
            TempDirectory directory("httpsms-cli");
            LoopbackServer gateway({kOkReply});
            c.prepare(directory.Path());
            std::vector<std::string> arguments{
                "-u", "acme", "-m", "hi", "--proxy", "127.0.0.1:" + std::to_string(gateway.Port())};
            arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
            arguments.push_back("0912345678");
            ProcessSetup setup{arguments, {kPasswordVariable}, directory.Path(), ""};
            if (onWindows) {
                setup.program = {windows.wine, windows.program};
                setup.environment.insert(
                    setup.environment.end(),
                    {"WINEPREFIX=" + windows.prefix, "WINEDEBUG=-all", "HOME=" + windows.prefix});
            }
            const ProcessResult result =
                onWindows ? RunSendProcess(setup) : RunCommandInProcess(setup);
            EXPECT_EQ(result.status, c.status) << result.err;
            EXPECT_NE(result.err.find(c.errorHas), std::string::npos) << result.err;
            EXPECT_EQ(gateway.ConnectionCount(), 0u);
        }
    }
}

// Notepad's files on a Traditional Chinese Windows (ANSI code page 950, as
// Wine gives with LC_ALL=zh_TW.UTF-8): the byte order mark decides, and a
// UTF-8 file without one is refused rather than sent garbled, unless
// --encoding says what it is.
TEST(WindowsEncodingTest, NotepadFilesAreReadByTheirMarkOrRefused) {
    const WindowsProgram windows;
    if (windows.program.empty()) {
        GTEST_SKIP() << "configure with -DHTTPSMS_WINDOWS_SEND_PROGRAM=... to run it";
    }
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::string> arguments;
        int status;
        std::string messageSent; // empty: nothing sent
        std::string errorHas = "";
    };
    const std::string utf8 = "\xE6\xB8\xAC\xE8\xA9\xA6";
    const std::vector<Case> cases = {
        {"UTF-8 with a mark", "\xEF\xBB\xBF" + utf8 + "\r\n", {}, 0, "%B4%FA%B8%D5"},
        {"Unicode (UTF-16 LE with a mark)",
         std::string("\xFF\xFE\x2C\x6E\x66\x8A\r\0\n\0", 10),
         {},
         0,
         "%B4%FA%B8%D5"},
        {"UTF-8 without a mark", utf8, {}, 2, "", "notice.txt: looks like UTF-8"},
        {"UTF-8 without a mark, --encoding utf-8",
         utf8,
         {"--encoding", "utf-8"},
         0,
         "%B4%FA%B8%D5"},
        {"the same bytes, --encoding big5", utf8, {"--encoding", "big5"}, 0, "%E6%B8%AC%E8%A9%A6"},
        {"UTF-16 without a mark, --encoding utf-16",
         std::string("\x2C\x6E\x66\x8A", 4),
         {"--encoding", "utf-16"},
         0,
         "%B4%FA%B8%D5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory directory("httpsms-cli");
        LoopbackServer gateway({kOkReply});
        WriteFileBytes(directory.Path() / "notice.txt", c.file);
        ProcessSetup setup{{"-u", "acme", "-f", "notice.txt", "--proxy",
                            "127.0.0.1:" + std::to_string(gateway.Port()), "0912345678"},
                           {kPasswordVariable, "LC_ALL=zh_TW.UTF-8", "WINEPREFIX=" + windows.prefix,
                            "WINEDEBUG=-all", "HOME=" + windows.prefix},
                           directory.Path(),
                           ""};
        setup.arguments.insert(setup.arguments.end(), c.arguments.begin(), c.arguments.end());
        setup.program = {windows.wine, windows.program};
        const ProcessResult result = RunSendProcess(setup);
        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_NE(result.err.find(c.errorHas), std::string::npos) << result.err;
        if (c.messageSent.empty()) {
            EXPECT_EQ(gateway.ConnectionCount(), 0u);
            continue;
        }
        ASSERT_EQ(gateway.Requests().size(), 1u);
        EXPECT_EQ(BodyOf(gateway.Requests()[0]),
                  "CID=acme&CPW=pa%26ss%3Dw0rd&N=0912345678&M=" + c.messageSent);
    }
}

// In a folder named beyond ASCII, every path printed is in the ANSI code
// page like the rest of the output, not UTF-8 bytes: the log and the table
// found in the working folder or in -C's, a file name of an error given in
// another --encoding. Wine's ANSI code page follows LC_ALL (1252 for
// C.UTF-8, 950 for zh_TW.UTF-8); it maps a Unix file name beyond ASCII only
// in a locale the host has, so the Chinese folder needs zh_TW.UTF-8 here.
TEST(WindowsPathTest, PathsPrintInTheOutputsCodePage) {
    const WindowsProgram windows;
    if (windows.program.empty()) {
        GTEST_SKIP() << "configure with -DHTTPSMS_WINDOWS_SEND_PROGRAM=... to run it";
    }
    struct Folder {
        const char* locale;
        std::string utf8;
        std::string shown; // in the locale's ANSI code page
    };
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        bool inFolder; // run in the folder, rather than name it by -C
        int status;
        std::string shownBefore;
        std::string shownAfter;
        bool onStandardOutput = false;
    };
    const std::vector<Case> cases = {
        {"the log of the working folder", {}, true, 0, "\\", "\\SMSLog.txt"},
        {"the log of -C", {"-C", "FOLDER"}, false, 0, "\\", "\\SMSLog.txt"},
        {"the table --check finds", {"--check"}, true, 0, "\\", "\\ErrCode.txt", true},
        {"a retry file an error names",
         {"--encoding", "utf-8", "--failed-to", "FOLDER/no/retry.txt"},
         true,
         3,
         "cannot write ",
         "/no/retry.txt: "},
    };
    for (const Folder& f :
         {Folder{"C.UTF-8", "Caf\xC3\xA9", "Caf\xE9"},
          Folder{"zh_TW.UTF-8", "\xE6\xB8\xAC\xE8\xA9\xA6", "\xB4\xFA\xB8\xD5"}}) {
        if (std::setlocale(LC_CTYPE, f.locale) == nullptr) {
            GTEST_SKIP() << "this host has no " << f.locale << " locale for Wine's file names";
        }
        std::setlocale(LC_CTYPE, "C");
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " in " + f.locale);
            TempDirectory directory("httpsms-cli");
            const std::filesystem::path folder = directory.Path() / f.utf8;
            std::filesystem::create_directory(folder);
            WriteFileBytes(folder / "ErrCode.txt", kErrCode);
            LoopbackServer gateway({kOkReply});
            ProcessSetup setup{{"-u", "acme", "-m", "hi", "--proxy",
                                "127.0.0.1:" + std::to_string(gateway.Port()), "0912345678"},
                               {kPasswordVariable, std::string("LC_ALL=") + f.locale,
                                "WINEPREFIX=" + windows.prefix, "WINEDEBUG=-all",
                                "HOME=" + windows.prefix},
                               c.inFolder ? folder : directory.Path(),
                               ""};
            for (std::string argument : c.arguments) {
                if (const std::size_t at = argument.find("FOLDER"); at != std::string::npos) {
                    argument.replace(at, 6, f.utf8);
                }
                setup.arguments.push_back(argument);
            }
            setup.program = {windows.wine, windows.program};
            const ProcessResult result = RunSendProcess(setup);
            EXPECT_EQ(result.status, c.status) << result.err;
            const std::string& shown = c.onStandardOutput ? result.out : result.err;
            EXPECT_NE(shown.find(c.shownBefore + f.shown + c.shownAfter), std::string::npos)
                << shown;
            EXPECT_EQ(shown.find(f.utf8), std::string::npos) << shown;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fields, WindowsProgramTest,
    testing::Values(
        SameFieldsCase{"ThroughTheGatewayAsProxy",
                       {"-u", "acme01", "-m", "\xE5\x81\x9C\xE9\x9B\xBB 22:00 & more", "--encoding",
                        "utf-8", "--proxy", "PROXY", "0912345678", "+886912345678"},
                       {kPasswordVariable}},
        SameFieldsCase{"WithTheProxysCredentials",
                       {"-u", "acme01", "-m", "line one\nline two", "--proxy", "PROXY",
                        "--proxy-user", "alice", "--proxy-password-file", "proxy-password.txt",
                        "0912345678", "0987654321"},
                       {kPasswordVariable}},
        // Windows keeps the environment in UTF-16 too: the password reaches
        // the --encoding as typed, not through the ANSI code page.
        SameFieldsCase{"NonAsciiPasswordFromTheEnvironment",
                       {"-u", "acme01", "-m", "hello", "--encoding", "utf-8", "--proxy", "PROXY",
                        "0912345678", "0987654321"},
                       {"HTTPSMS_PASSWORD=\xE5\xAF\x86\xE7\xA2\xBC&x"}},
        // Only the first line, without its CR LF.
        SameFieldsCase{"PasswordFromAFile",
                       {"-u", "acme01", "-m", "hello", "--password-file", "password.txt", "--proxy",
                        "PROXY", "0912345678", "0987654321"},
                       {}},
        // The retry file is the list the run read: opened without
        // emptying it, rewritten with the line that failed.
        SameFieldsCase{"TheListReadIsRewrittenWithWhatFailed",
                       {"-u", "acme01", "-m", "hello", "--proxy", "PROXY", "-t", "numbers.txt",
                        "--sent-code", "0", "--failed-to", "numbers.txt"},
                       {kPasswordVariable},
                       1},
        // A text for each row, the table read as its bytes show.
        SameFieldsCase{"ATableSavedAsCsv",
                       {"-u", "acme01", "--table", "customers-950.csv", "--number-column", "mobile",
                        "-m", "Dear {Name}, order {Order}", "--proxy", "PROXY"},
                       {kPasswordVariable}},
        SameFieldsCase{"ATableSavedAsCsvUtf8",
                       {"-u", "acme01", "--table", "customers-utf8.csv", "--number-column", "2",
                        "-m", "Dear {Name}, order {{{Order}}}", "--proxy", "PROXY"},
                       {kPasswordVariable}}),
    [](const testing::TestParamInfo<SameFieldsCase>& row) { return std::string(row.param.name); });

} // namespace
} // namespace httpsms::cli
