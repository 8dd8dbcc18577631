#include "tests/cli/CommandFixture.h"

#include <chrono>
#include <csignal>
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
    };

    // One run of `program` (empty: the Linux command inside the test, with
    // its short pause) against a fresh gateway script, in a working
    // directory holding only the result table.
    Outcome RunWith(std::vector<std::string> program, std::vector<std::string> environment) {
        std::filesystem::remove(m_directory.Path() / "SMSLog.txt");
        const std::size_t before = m_gateway.Requests().size();
        m_gateway.Add(kOkReply);
        m_gateway.Add(kBadNumberReply);
        ProcessSetup setup = Setup(GetParam().arguments, std::move(environment));
        setup.program = std::move(program);
        const ProcessResult result =
            setup.program.empty() ? RunCommandInProcess(setup, m_pause) : RunSendProcess(setup);
        Outcome outcome{result, {}, Read("SMSLog.txt")};
        const std::vector<Text> all = m_gateway.Requests();
        outcome.requests.assign(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        return outcome;
    }
};

// The same fields give the gateway the same bytes, and the log the same
// entries, time stamps aside: the code page edge, the form encoding and the
// proxy's credentials are one code on both platforms.
TEST_P(WindowsProgramTest, SendsTheSameRequestsAndLogsTheSameEntriesAsLinux) {
    const WindowsProgram windows;
    if (windows.program.empty()) {
        GTEST_SKIP() << "configure with -DHTTPSMS_WINDOWS_SEND_PROGRAM=... to run it";
    }
    Write("ErrCode.txt", kErrCode);
    Write("proxy-password.txt", "se&cret\n");
    std::vector<std::string> environment = GetParam().environment;
    const Outcome linux = RunWith({}, environment);
    ASSERT_EQ(linux.process.status, 0) << linux.process.err;

    environment.push_back("WINEPREFIX=" + windows.prefix);
    environment.push_back("WINEDEBUG=-all");
    environment.push_back("HOME=" + m_directory.Path().string());
    const Outcome onWindows = RunWith({windows.wine, windows.program}, environment);
    EXPECT_EQ(onWindows.process.status, 0) << onWindows.process.err;
    EXPECT_EQ(onWindows.requests, linux.requests);
    EXPECT_EQ(WithoutStamps(onWindows.log), WithoutStamps(linux.log));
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

INSTANTIATE_TEST_SUITE_P(
    Fields, WindowsProgramTest,
    testing::Values(SameFieldsCase{"ThroughTheGatewayAsProxy",
                                   {"-u", "acme01", "-m", "\xE5\x81\x9C\xE9\x9B\xBB 22:00 & more",
                                    "--encoding", "utf-8", "--proxy", "PROXY", "0912345678",
                                    "+886912345678"},
                                   {kPasswordVariable}},
                    SameFieldsCase{"WithTheProxysCredentials",
                                   {"-u", "acme01", "-m", "line one\nline two", "--proxy", "PROXY",
                                    "--proxy-user", "alice", "--proxy-password-file",
                                    "proxy-password.txt", "0912345678", "0987654321"},
                                   {kPasswordVariable}},
                    // Windows keeps the environment in UTF-16 too: the password reaches
                    // the --encoding as typed, not through the ANSI code page.
                    SameFieldsCase{"NonAsciiPasswordFromTheEnvironment",
                                   {"-u", "acme01", "-m", "hello", "--encoding", "utf-8", "--proxy",
                                    "PROXY", "0912345678", "0987654321"},
                                   {"HTTPSMS_PASSWORD=\xE5\xAF\x86\xE7\xA2\xBC&x"}}),
    [](const testing::TestParamInfo<SameFieldsCase>& row) { return std::string(row.param.name); });

} // namespace
} // namespace httpsms::cli
