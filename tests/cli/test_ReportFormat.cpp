#include "cli/RecipientReport.h"
#include "cli/RunGuards.h"
#include "cli/UsageError.h"

#include <gtest/gtest.h>

namespace httpsms::cli {
namespace {

// "結果 OK" in code page 950, and as the report writes it in UTF-8.
const Text kResult950 = "\xB5\xB2\xAA\x47 OK";
const std::string kResultUtf8 = "\xE7\xB5\x90\xE6\x9E\x9C OK";

struct RowCase {
    const char* name;
    ReportRow row;
    std::string csv;
    std::string jsonl;
};

ReportRow Row(ReportOutcome outcome, Text code, Text result, std::optional<Text> failure = {},
              std::optional<FailureKind> kind = {}) {
    return {{RecipientSource::Kind::Argument, 2},
            "0911",
            outcome,
            std::move(code),
            std::move(result),
            std::move(failure),
            kind,
            1,
            "2027-01-03T20:15:04+08:00"};
}

// Every outcome, and each text that needs CSV's quotes or JSON's escapes.
TEST(ReportRowTest, EachOutcomeInBothFormats) {
    const std::vector<RowCase> cases = {
        {"sent", Row(ReportOutcome::Sent, "0", kResult950),
         "argument 2,0911,sent,0," + kResultUtf8 + ",,,1,2027-01-03T20:15:04+08:00\r\n",
         "{\"source\":\"argument 2\",\"number\":\"0911\",\"outcome\":\"sent\",\"reply_code\":\"0\","
         "\"result\":\"" +
             kResultUtf8 +
             "\",\"failure\":null,\"failure_kind\":null,\"parts\":1,"
             "\"time\":\"2027-01-03T20:15:04+08:00\"}\n"},
        {"refused", Row(ReportOutcome::Refused, "-3", "Bad number"),
         "argument 2,0911,refused,-3,Bad number,,,1,2027-01-03T20:15:04+08:00\r\n",
         "{\"source\":\"argument 2\",\"number\":\"0911\",\"outcome\":\"refused\",\"reply_code\":"
         "\"-3\",\"result\":\"Bad number\",\"failure\":null,\"failure_kind\":null,\"parts\":1,"
         "\"time\":\"2027-01-03T20:15:04+08:00\"}\n"},
        {"unsure, a failure of two lines",
         Row(ReportOutcome::Unsure, "", "", Text("Socket Error # 10054\r\nConnection reset."),
             FailureKind::Socket),
         "argument 2,0911,unsure,,,\"Socket Error # 10054\r\nConnection reset.\",socket,1,"
         "2027-01-03T20:15:04+08:00\r\n",
         "{\"source\":\"argument 2\",\"number\":\"0911\",\"outcome\":\"unsure\",\"reply_code\":"
         "\"\",\"result\":\"\",\"failure\":\"Socket Error # 10054\\u000D\\u000AConnection "
         "reset.\",\"failure_kind\":\"socket\",\"parts\":1,\"time\":\"2027-01-03T20:15:04+08:00\"}"
         "\n"},
        {"not sent, a peer's status line with a quote and a comma",
         Row(ReportOutcome::NotSent, "", "", Text("HTTP/1.1 403 \"No\", go"),
             FailureKind::StatusLine),
         "argument 2,0911,not sent,,,\"HTTP/1.1 403 \"\"No\"\", go\",status line,1,"
         "2027-01-03T20:15:04+08:00\r\n",
         "{\"source\":\"argument 2\",\"number\":\"0911\",\"outcome\":\"not sent\",\"reply_code\":"
         "\"\",\"result\":\"\",\"failure\":\"HTTP/1.1 403 \\\"No\\\", go\",\"failure_kind\":"
         "\"status line\",\"parts\":1,\"time\":\"2027-01-03T20:15:04+08:00\"}\n"},
        {"skipped", Row(ReportOutcome::Skipped, "", ""),
         "argument 2,0911,skipped,,,,,1,2027-01-03T20:15:04+08:00\r\n",
         "{\"source\":\"argument 2\",\"number\":\"0911\",\"outcome\":\"skipped\",\"reply_code\":"
         "\"\",\"result\":\"\",\"failure\":null,\"failure_kind\":null,\"parts\":1,"
         "\"time\":\"2027-01-03T20:15:04+08:00\"}\n"},
        // Excel would run a peer's "=..." as a formula; a signed number stays one.
        {"a reply code that reads as a formula",
         Row(ReportOutcome::Sent, "=HYPERLINK(\"x\")", "@x"),
         "argument 2,0911,sent,\"'=HYPERLINK(\"\"x\"\")\",'@x,,,1,2027-01-03T20:15:04+08:00\r\n",
         "{\"source\":\"argument 2\",\"number\":\"0911\",\"outcome\":\"sent\",\"reply_code\":"
         "\"=HYPERLINK(\\\"x\\\")\",\"result\":\"@x\",\"failure\":null,\"failure_kind\":null,"
         "\"parts\":1,\"time\":\"2027-01-03T20:15:04+08:00\"}\n"},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormatReportRow(c.row, ReportFormat::Csv), c.csv);
        EXPECT_EQ(FormatReportRow(c.row, ReportFormat::JsonLines), c.jsonl);
    }
    EXPECT_EQ(CsvHead(), "\xEF\xBB\xBFsource,number,outcome,reply code,result,failure,"
                         "failure kind,parts,time\r\n");
}

TEST(ReportRowTest, SourcesAndTimesAreNamedAsWritten) {
    EXPECT_EQ(DescribeSource({RecipientSource::Kind::Argument, 1}), "argument 1");
    EXPECT_EQ(DescribeSource({RecipientSource::Kind::ToFileLine, 7}), "-t line 7");
    EXPECT_EQ(DescribeSource({RecipientSource::Kind::TableRow, 3}), "table row 3");
    std::tm local{};
    local.tm_year = 2027 - 1900;
    local.tm_mon = 0;
    local.tm_mday = 3;
    local.tm_hour = 9;
    local.tm_min = 5;
    local.tm_sec = 7;
    EXPECT_EQ(FormatIsoTime(local, 8 * 3600), "2027-01-03T09:05:07+08:00");
    EXPECT_EQ(FormatIsoTime(local, 0), "2027-01-03T09:05:07+00:00");
    EXPECT_EQ(FormatIsoTime(local, -(3 * 3600 + 1800)), "2027-01-03T09:05:07-03:30");
    EXPECT_EQ(FormatIsoTime(local, 5 * 3600 + 2700), "2027-01-03T09:05:07+05:45");
    EXPECT_EQ(IsoLocalTime(0).size(), std::string("1970-01-01T00:00:00+00:00").size());
    EXPECT_EQ(ReportFormatNamed("jsonl"), ReportFormat::JsonLines);
    EXPECT_THROW(ReportFormatNamed("xlsx"), UsageError);
}

TEST(SmsTotalTest, TotalPerTextAndTheLargestRow) {
    const auto printed = [](const std::vector<RecipientParts>& recipients) {
        std::FILE* file = std::tmpfile();
        PrintSmsTotal(recipients, file);
        std::rewind(file);
        std::string text;
        for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
            text += static_cast<char>(c);
        }
        std::fclose(file);
        return text;
    };
    EXPECT_EQ(printed({{"argument 1", 0, 2}, {"argument 2", 0, 2}, {"argument 3", 0, 2}}),
              "SMS total: 3 recipients x 2 parts = 6 SMS\n");
    EXPECT_EQ(printed({}), "SMS total: 0 recipients x 0 parts = 0 SMS\n");
    EXPECT_EQ(printed({{"table row 2", 0, 1}, {"table row 3", 1, 3}, {"table row 4", 0, 1}}),
              "SMS total: 5 SMS for 3 recipients, 2 texts\n"
              "  text 1: 2 recipients x 1 part = 2 SMS\n"
              "  text 2: 1 recipient x 3 parts = 3 SMS\n"
              "largest: table row 3, 3 parts\n");
    EXPECT_NO_THROW(RefuseOverMaxParts(3, {{"table row 2", 0, 1}, {"table row 3", 1, 3}}));
    try {
        RefuseOverMaxParts(2, {{"table row 2", 0, 1}, {"table row 3", 1, 3}, {"row 4", 2, 4}});
        ADD_FAILURE() << "not refused";
    } catch (const UsageError& error) {
        EXPECT_STREQ(error.what(), "recipient table row 3: its text needs 3 SMS parts, more "
                                   "than --max-parts 2; nothing sent");
    }
}

} // namespace
} // namespace httpsms::cli
