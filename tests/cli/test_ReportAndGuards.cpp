#include "tests/cli/CommandFixture.h"

#include <filesystem>
#include <regex>

namespace httpsms::cli {
namespace {

// 結果 as the report writes it.
const std::string kResultUtf8 = "\xE7\xB5\x90\xE6\x9E\x9C";

class ReportTest : public CommandTest {
  protected:
    // Five lines, one of each outcome a reply or a failure gives, and a
    // duplicate that --skip-duplicates passes.
    ProcessResult RunEveryOutcome(const std::string& format) {
        m_gateway.Add(kOkReply);
        m_gateway.Add(kBadNumberReply);
        m_gateway.Add(ScriptedExchange("", AfterSend::Close));
        m_gateway.Add(kClientError);
        m_gateway.Add(kOkReply);
        Write("ErrCode.txt", kErrCode);
        Write("numbers.txt", "0933\n\n0944\r\n 0911\n0955\n");
        return Run({"-u", "acme", "-m", "hi", "--proxy", "PROXY", "--sent-code", "0",
                    "--skip-duplicates", "--report", "report." + format, "--report-format", format,
                    "0911", "0922", "-t", "numbers.txt"});
    }
};

TEST_F(ReportTest, EveryOutcomeAsCsvForExcel) {
    const ProcessResult result = RunEveryOutcome("csv");
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_EQ(m_gateway.Requests().size(), 5u);
    EXPECT_EQ(WithoutReportTimes(Read("report.csv")),
              "\xEF\xBB\xBFsource,number,outcome,reply code,result,failure,failure kind,parts,"
              "time\r\n"
              "argument 1,0911,sent,0," +
                  kResultUtf8 +
                  " OK,,,1,TIME\r\n"
                  "argument 2,0922,refused,-3,Bad number,,,1,TIME\r\n"
                  "-t line 1,0933,unsure,,,Connection Closed Gracefully.,exchange,1,TIME\r\n"
                  "-t line 3,0944,not sent,,,HTTP/1.1 400 Bad Request,status line,1,TIME\r\n"
                  "-t line 4,0911,skipped,,,,,1,TIME\r\n"
                  "-t line 5,0955,sent,0," +
                  kResultUtf8 + " OK,,,1,TIME\r\n");
    EXPECT_EQ(Read("report.csv").find(kPassword), std::string::npos);
}

TEST_F(ReportTest, EveryOutcomeAsJsonLines) {
    const ProcessResult result = RunEveryOutcome("jsonl");
    EXPECT_EQ(result.status, 1) << result.err;
    const std::string row = "{\"source\":\"";
    EXPECT_EQ(WithoutReportTimes(Read("report.jsonl")),
              row +
                  "argument 1\",\"number\":\"0911\",\"outcome\":\"sent\",\"reply_code\":\"0\","
                  "\"result\":\"" +
                  kResultUtf8 +
                  " OK\",\"failure\":null,\"failure_kind\":null,\"parts\":1,\"time\":\"TIME\"}\n" +
                  row +
                  "argument 2\",\"number\":\"0922\",\"outcome\":\"refused\",\"reply_code\":\"-3\","
                  "\"result\":\"Bad number\",\"failure\":null,\"failure_kind\":null,\"parts\":1,"
                  "\"time\":\"TIME\"}\n" +
                  row +
                  "-t line 1\",\"number\":\"0933\",\"outcome\":\"unsure\",\"reply_code\":\"\","
                  "\"result\":\"\",\"failure\":\"Connection Closed Gracefully.\","
                  "\"failure_kind\":\"exchange\",\"parts\":1,\"time\":\"TIME\"}\n" +
                  row +
                  "-t line 3\",\"number\":\"0944\",\"outcome\":\"not sent\",\"reply_code\":\"\","
                  "\"result\":\"\",\"failure\":\"HTTP/1.1 400 Bad Request\",\"failure_kind\":"
                  "\"status line\",\"parts\":1,\"time\":\"TIME\"}\n" +
                  row +
                  "-t line 4\",\"number\":\"0911\",\"outcome\":\"skipped\",\"reply_code\":\"\","
                  "\"result\":\"\",\"failure\":null,\"failure_kind\":null,\"parts\":1,"
                  "\"time\":\"TIME\"}\n" +
                  row +
                  "-t line 5\",\"number\":\"0955\",\"outcome\":\"sent\",\"reply_code\":\"0\","
                  "\"result\":\"" +
                  kResultUtf8 +
                  " OK\",\"failure\":null,\"failure_kind\":null,\"parts\":1,\"time\":\"TIME\"}\n");
}

// A report over a file the run needs is refused before anything is sent,
// by every spelling, and the file keeps its bytes.
TEST_F(ReportTest, OverAnotherFileOfTheRunIsRefusedWithNothingSent) {
    Write("ErrCode.txt", kErrCode);
    Write("SMSLog.txt", "old\r\n");
    Write("numbers.txt", "0911\n");
    Write("retry.txt", "0922\n");
    std::filesystem::create_symlink("SMSLog.txt", m_directory.Path() / "link.txt");
    struct Case {
        std::vector<std::string> more;
        std::string refusal;
    };
    const std::vector<Case> cases = {
        {{"--report", "SMSLog.txt"}, "--report SMSLog.txt is SMSLog.txt: the report would"},
        {{"--report", "./ErrCode.txt"}, "--report ./ErrCode.txt is ErrCode.txt"},
        {{"--report", "link.txt"}, "--report link.txt is SMSLog.txt"},
        {{"--report", "retry.txt", "--failed-to", "retry.txt"},
         "--report and --failed-to name the same file"},
        {{"--report", "./retry.txt", "--unsure-to", "retry.txt"},
         "--report and --unsure-to name the same file"},
        {{"--report", "numbers.txt"}, "--report numbers.txt is the -t file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal);
        std::vector<std::string> arguments = {"-u",      "acme",  "-m", "hi",
                                              "--proxy", "PROXY", "-t", "numbers.txt"};
        arguments.insert(arguments.end(), c.more.begin(), c.more.end());
        const ProcessResult result = Run(arguments);
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find(c.refusal), std::string::npos) << result.err;
        EXPECT_TRUE(m_gateway.Requests().empty());
        EXPECT_EQ(Read("SMSLog.txt"), "old\r\n");
        EXPECT_EQ(Read("ErrCode.txt"), kErrCode);
        EXPECT_EQ(Read("numbers.txt"), "0911\n");
        EXPECT_EQ(Read("retry.txt"), "0922\n");
    }
}

// A run that cannot open its log sends nothing and writes no row, whatever
// the report held; one that cannot write its report sends nothing either.
TEST_F(ReportTest, NoRowWithoutTheLogAndNoSendWithoutTheReport) {
    std::filesystem::create_directory(m_directory.Path() / "SMSLog.txt");
    Write("report.csv", "kept");
    ProcessResult result =
        Run({"-u", "acme", "-m", "hi", "--proxy", "PROXY", "--report", "report.csv", "0911"});
    EXPECT_EQ(result.status, 3) << result.err;
    EXPECT_EQ(Read("report.csv"), "kept");
    std::filesystem::remove(m_directory.Path() / "SMSLog.txt");
    std::filesystem::create_directory(m_directory.Path() / "report");
    result = Run({"-u", "acme", "-m", "hi", "--proxy", "PROXY", "--report", "report", "0911"});
    EXPECT_EQ(result.status, 3) << result.err;
    EXPECT_NE(result.err.find("cannot write report: "), std::string::npos) << result.err;
    EXPECT_TRUE(m_gateway.Requests().empty());
}

class GuardTest : public CommandTest {
  protected:
    ProcessResult Send(std::vector<std::string> more) {
        std::vector<std::string> arguments = {"-u",       "acme",  "-m",          "hi",
                                              "--proxy",  "PROXY", "--failed-to", "retry.txt",
                                              "--report", "r.csv"};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return Run(arguments);
    }
    std::vector<std::string> Outcomes() {
        std::vector<std::string> outcomes;
        const std::string report = Read("r.csv");
        const std::regex row(R"(\r\n[^,]*,([^,]*),([^,]*),)");
        for (auto it = std::sregex_iterator(report.begin(), report.end(), row);
             it != std::sregex_iterator(); ++it) {
            outcomes.push_back((*it)[1].str() + " " + (*it)[2].str());
        }
        return outcomes;
    }
};

struct StopCase {
    const char* name;
    std::vector<std::string> options;
    std::vector<ScriptedExchange> replies;
    std::size_t requests;
    std::string retry;
    std::vector<std::string> outcomes;
    std::string stopped; // in the summary; empty: the run was not stopped
    int status;
};

// A stop comes after the recipient's log entry, with no pause; the lines
// not reached go to --failed-to and the report as not sent.
TEST_F(GuardTest, StopsEndTheRunAsWritten) {
    const Text wrongPassword = "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nERR:login";
    const std::vector<StopCase> cases = {
        {"a wrong password, its code in another letter case",
         {"--stop-on", "-9,err"},
         {kOkReply, wrongPassword},
         2,
         "0922\n0933\n0944\n",
         {"0911 sent", "0922 refused", "0933 not sent", "0944 not sent"},
         "stopped: the reply code is ERR (--stop-on)",
         1},
        {"a stop code never seen",
         {"--stop-on", "-9"},
         {kOkReply, kOkReply, kOkReply, kOkReply},
         4,
         "",
         {"0911 sent", "0922 sent", "0933 sent", "0944 sent"},
         "",
         0},
        {"failures in a row",
         {"--stop-after", "2"},
         {kOkReply, kClientError, kClientError},
         3,
         "0922\n0933\n0944\n",
         {"0911 sent", "0922 not sent", "0933 not sent", "0944 not sent"},
         "stopped: 2 exchanges in a row failed before the gateway could have the message",
         1},
        // The gateway may have it: the row of certain failures starts again.
        {"an unsure outcome breaks the row",
         {"--stop-after", "2"},
         {kClientError, ScriptedExchange("", AfterSend::Close), kClientError, kOkReply},
         4,
         "0911\n0933\n",
         {"0911 not sent", "0922 unsure", "0933 not sent", "0944 sent"},
         "",
         1},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(m_directory.Path() / "r.csv");
        for (const ScriptedExchange& reply : c.replies) {
            m_gateway.Add(reply);
        }
        const std::size_t before = m_gateway.Requests().size();
        std::vector<std::string> more = c.options;
        more.insert(more.end(), {"0911", "0922", "0933", "0944"});
        const ProcessResult result = Send(more);
        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_EQ(m_gateway.Requests().size() - before, c.requests);
        EXPECT_EQ(Read("retry.txt"), c.retry);
        EXPECT_EQ(Outcomes(), c.outcomes);
        if (c.stopped.empty()) {
            EXPECT_EQ(result.err.find("stopped:"), std::string::npos) << result.err;
        } else {
            EXPECT_NE(result.err.find(c.stopped), std::string::npos) << result.err;
        }
    }
}

// Quiet, a stop is still said: a cron job's mail must tell why the rest
// was not sent.
TEST_F(GuardTest, QuietRunSaysWhyItStopped) {
    m_gateway.Add(kBadNumberReply);
    Write("ErrCode.txt", kErrCode);
    const ProcessResult result = Send({"-q", "--stop-on", "-3", "0911", "0922"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "httpsms-send: stopped: the reply code is -3 (--stop-on)\n");
    EXPECT_EQ(result.out, "[1/2] 0911  refused by the gateway: Bad number\n");
    EXPECT_EQ(Read("retry.txt"), "0911\n0922\n");
}

// A number sent to, or that may have reached the gateway, is sent once; one
// that failed is tried again. A skip is no failure.
TEST_F(GuardTest, DuplicatesAreSkippedOnlyAfterTheyMayHaveBeenSent) {
    m_gateway.Add(kOkReply);
    m_gateway.Add(kClientError);
    m_gateway.Add(kOkReply);
    const ProcessResult result =
        Send({"--skip-duplicates", "0911", " 0911 ", "0922", "0922", "0911", "0922"});
    EXPECT_EQ(result.status, 1) << result.err; // the first 0922 failed
    EXPECT_EQ(m_gateway.Requests().size(), 3u);
    EXPECT_EQ(Outcomes(), (std::vector<std::string>{"0911 sent", "0911 skipped", "0922 not sent",
                                                    "0922 sent", "0911 skipped", "0922 skipped"}));
    EXPECT_EQ(Read("retry.txt"), "0922\n");
    EXPECT_NE(result.out.find("[2/6]  0911   skipped: sent to earlier in this run\n"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.err.find("2 recipients sent, 1 exchange failed, 3 skipped as sent to earlier"),
              std::string::npos)
        << result.err;
}

TEST_F(GuardTest, WithoutSkipDuplicatesEveryLineIsSent) {
    m_gateway.Add(kOkReply);
    m_gateway.Add(kOkReply);
    const ProcessResult result = Send({"0911", "0911"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(Outcomes(), (std::vector<std::string>{"0911 sent", "0911 sent"}));
}

// 161 GSM characters take two parts, 71 Chinese ones two in UCS-2.
TEST_F(GuardTest, MaxPartsRefusesBeforeAnythingIsSentAndCheckCounts) {
    const std::string twoParts(161, 'a');
    const ProcessResult refused = Run({"-u", "acme", "-m", twoParts, "--proxy", "PROXY",
                                       "--max-parts", "1", "--report", "r.csv", "0911", "0922"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("recipient argument 1: its text needs 2 SMS parts, more than "
                               "--max-parts 1; nothing sent"),
              std::string::npos)
        << refused.err;
    EXPECT_TRUE(m_gateway.Requests().empty());
    EXPECT_FALSE(Exists("SMSLog.txt"));
    EXPECT_FALSE(Exists("r.csv"));
    const ProcessResult check = Run(
        {"-u", "acme", "-m", twoParts, "--check", "--max-parts", "2", "0911", "", "0922", "0933"});
    EXPECT_EQ(check.status, 0) << check.err;
    EXPECT_NE(check.out.find("SMS total: 3 recipients x 2 parts = 6 SMS\n"), std::string::npos)
        << check.out;
    const ProcessResult once =
        Run({"-u", "acme", "-m", "hi", "--check", "--skip-duplicates", "0911", " 0911", "0922"});
    EXPECT_NE(once.out.find("SMS total: 2 recipients x 1 part = 2 SMS\n"), std::string::npos)
        << once.out;
}

TEST_F(GuardTest, BadGuardValuesAreRefused) {
    for (const std::vector<std::string>& more : {std::vector<std::string>{"--max-parts", "0"},
                                                 {"--stop-after", "-1"},
                                                 {"--report-format", "xlsx"},
                                                 {"--stop-on", "0:ok"}}) {
        SCOPED_TRACE(more[0]);
        const ProcessResult result = Send({more[0], more[1], "0911"});
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find(more[0]), std::string::npos) << result.err;
        EXPECT_TRUE(m_gateway.Requests().empty());
    }
}

} // namespace
} // namespace httpsms::cli
