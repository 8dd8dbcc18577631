// Runs from a recipient table: each row reaches the gateway and the log
// exactly as a run given that row's number and text as plain options, and
// every bad table or message ends before the first request.

#include "tests/cli/CommandFixture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace httpsms::cli {
namespace {

// 王小明 and 許功蓋 (whose trail bytes are "\") in UTF-8 and code page 950.
const std::string kWangUtf8 = "\xE7\x8E\x8B\xE5\xB0\x8F\xE6\x98\x8E";
const std::string kWangBig5 = "\xA4\xFD\xA4\x70\xA9\xFA";
const std::string kXuUtf8 = "\xE8\xA8\xB1\xE5\x8A\x9F\xE8\x93\x8B";
const std::string kXuBig5 = "\xB3\x5C\xA5\x5C\xBB\x5C";

// A table as a spreadsheet writes it: a quoted cell with a comma, one with a
// line break, one with braces and quotes, a blank row, a short row, a number
// with blanks around it.
std::string Customers(const std::string& wang, const std::string& xu, char delimiter = ',') {
    const std::string d(1, delimiter);
    return "Name" + d + "Mobile" + d + "Order\r\n" + wang + d + "0912345678" + d + "A-1\r\n" +
           "\"Lee, Amy\"" + d + "0922000111" + d + "\"B\nsecond line\"\r\n" + d + d + "\r\n" + xu +
           d + " 0933000222 " + d + "\"{x} \"\"y\"\"\"\r\n" + "Tom" + d + "0944000333\r\n";
}

struct PlainRecipient {
    std::string number;
    std::string text; // as typed in the locale's UTF-8
};

// What the rows of Customers() stand for with kTemplate.
const std::string kTemplate = "Dear {name},\nyour order {ORDER} is ready {{ok}}";
std::vector<PlainRecipient> CustomersFilled() {
    const std::string end = " is ready {ok}";
    return {{"0912345678", "Dear " + kWangUtf8 + ",\nyour order A-1" + end},
            {"0922000111", "Dear Lee, Amy,\nyour order B\nsecond line" + end},
            {" 0933000222 ", "Dear " + kXuUtf8 + ",\nyour order {x} \"y\"" + end},
            {"0944000333", "Dear Tom,\nyour order " + end}};
}

class TableRunTest : public CommandTest {
  protected:
    struct Sent {
        ProcessResult result;
        std::vector<Text> requests;
        std::string log;
    };

    Sent RunCounting(const std::vector<std::string>& arguments, std::size_t replies,
                     const std::string& input = "") {
        std::filesystem::remove(m_directory.Path() / "SMSLog.txt");
        const std::size_t before = m_gateway.Requests().size();
        for (std::size_t i = 0; i < replies; ++i) {
            m_gateway.Add(kOkReply);
        }
        Sent sent{Run(arguments, {kPasswordVariable}, input), {}, ""};
        const std::vector<Text> all = m_gateway.Requests();
        sent.requests.assign(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        sent.log = Exists("SMSLog.txt") ? WithoutStamps(Read("SMSLog.txt")) : "";
        return sent;
    }

    // One plain run a recipient, the logs joined as one run would write them.
    Sent RunPlainOneByOne(const std::vector<PlainRecipient>& recipients) {
        Sent all;
        for (const PlainRecipient& recipient : recipients) {
            const Sent one = RunCounting(
                {"-u", "acme", "--proxy", "PROXY", "-m", recipient.text, recipient.number}, 1);
            EXPECT_EQ(one.result.status, 0) << one.result.err;
            all.requests.insert(all.requests.end(), one.requests.begin(), one.requests.end());
            all.log += one.log;
        }
        return all;
    }
};

// Both kinds of CSV a Traditional Chinese spreadsheet saves (code page 950,
// UTF-8 with a mark), UTF-16 and tab-separated text, the table on standard
// input, and the message from a file: the same requests, byte for byte,
// and the same log as plain runs.
TEST_F(TableRunTest, EachRowSendsExactlyWhatItsNumberAndTextAsOptionsSend) {
    Write("ErrCode.txt", kErrCode);
    const Sent plain = RunPlainOneByOne(CustomersFilled());
    ASSERT_EQ(plain.requests.size(), 4u);

    std::string utf16 = "\xFF\xFE";
    for (const char byte : Customers("Wang", "Xu")) {
        utf16 += byte;
        utf16 += '\0';
    }
    struct Case {
        const char* name;
        std::string file;
        std::string bytes;
        std::vector<std::string> more;
        std::vector<PlainRecipient> expected;
        std::string input = "";
    };
    const std::vector<PlainRecipient> latin = [] {
        std::vector<PlainRecipient> rows = CustomersFilled();
        rows[0].text = "Dear Wang,\nyour order A-1 is ready {ok}";
        rows[2].text = "Dear Xu,\nyour order {x} \"y\" is ready {ok}";
        return rows;
    }();
    const std::vector<Case> cases = {
        {"code page 950 (CSV)", "people.csv", Customers(kWangBig5, kXuBig5), {}, {}},
        {"UTF-8 with a mark (CSV UTF-8)",
         "people.csv",
         "\xEF\xBB\xBF" + Customers(kWangUtf8, kXuUtf8),
         {},
         {}},
        {"UTF-8 without a mark", "people.csv", Customers(kWangUtf8, kXuUtf8), {}, {}},
        {"code page 950 named",
         "people.csv",
         Customers(kWangBig5, kXuBig5),
         {"--encoding", "big5"},
         {}},
        {"UTF-16LE with a mark", "people.csv", utf16, {}, latin},
        {"tab-separated by its name", "people.tsv", Customers(kWangUtf8, kXuUtf8, '\t'), {}, {}},
        {"tab-separated by --table-format",
         "people.txt",
         Customers(kWangUtf8, kXuUtf8, '\t'),
         {"--table-format", "TSV"},
         {}},
        {"standard input", "-", "", {}, {}, Customers(kWangUtf8, kXuUtf8)},
        {"by the column's number",
         "people.csv",
         Customers(kWangUtf8, kXuUtf8),
         {"--number-column", "2"},
         {}},
    };
    for (const Case& c : cases) {
        if (c.file != "-") {
            Write(c.file, c.bytes);
        }
        std::vector<std::string> arguments = {"-u",      "acme", "--proxy", "PROXY",
                                              "--table", c.file, "-m",      kTemplate};
        if (c.more.empty() || c.more[0] != "--number-column") {
            arguments.insert(arguments.end(), {"--number-column", "mobile"});
        }
        arguments.insert(arguments.end(), c.more.begin(), c.more.end());
        const Sent table = RunCounting(arguments, 4, c.input);
        const Sent expected = c.expected.empty() ? plain : RunPlainOneByOne(c.expected);
        EXPECT_EQ(table.result.status, 0) << c.name << ": " << table.result.err;
        EXPECT_EQ(table.requests, expected.requests) << c.name;
        EXPECT_EQ(table.log, expected.log) << c.name;
        EXPECT_NE(table.result.err.find("4 recipients sent, 0 exchanges failed, 1 blank line"),
                  std::string::npos)
            << c.name << ": " << table.result.err;
    }
}

// The arguments, then the -t lines, then the rows; a message that names no
// column is one text for all of them, its doubled braces made single. Without
// --table a message's braces are sent as they are.
TEST_F(TableRunTest, ArgumentsThenListThenRowsWithOneTextForAll) {
    Write("numbers.txt", "0920000002\n\n");
    Write("people.csv", "mobile\r\n0930000003\r\n0930000004\r\n");
    Write("message.txt", "{{same}} for all\n");
    const Sent sent = RunCounting({"-u", "acme", "--proxy", "PROXY", "-f", "message.txt", "--table",
                                   "people.csv", "-t", "numbers.txt", "0910000001"},
                                  4);
    EXPECT_EQ(sent.result.status, 0) << sent.result.err;
    ASSERT_EQ(sent.requests.size(), 4u);
    const std::vector<std::string> numbers = {"0910000001", "0920000002", "0930000003",
                                              "0930000004"};
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        EXPECT_EQ(BodyOf(sent.requests[i]),
                  "CID=acme&CPW=pa%26ss%3Dw0rd&N=" + numbers[i] + "&M=%7Bsame%7D+for+all");
    }
    const Sent plain =
        RunCounting({"-u", "acme", "--proxy", "PROXY", "-m", "{name} }{", "0910000001"}, 1);
    ASSERT_EQ(plain.requests.size(), 1u);
    EXPECT_EQ(BodyOf(plain.requests[0]),
              "CID=acme&CPW=pa%26ss%3Dw0rd&N=0910000001&M=%7Bname%7D+%7D%7B");
}

// Each ends with status 2, its reason, no request and no log.
TEST_F(TableRunTest, BadTablesAndMessagesAreRefusedWithNothingSent) {
    struct Case {
        const char* name;
        std::string table; // people.csv
        std::vector<std::string> more;
        std::string errorHas;
        std::string message = "Dear {name}";
    };
    const std::string good = "mobile,name\r\n0911000111,Amy\r\n";
    const std::vector<Case> cases = {
        {"an empty table", "", {}, "people.csv: the table is empty"},
        {"a table without a header",
         "\r\n0911000111,Amy\r\n",
         {},
         "row 1: the header row is blank"},
        {"two columns of one name", "Mobile,mobile\r\n0911,0922\r\n", {}, "are both named"},
        {"a row with more cells than the header",
         "mobile,name\r\n0911000111,Amy,x\r\n",
         {},
         "people.csv, row 2: 3 cells, but the header names 2 columns"},
        {"a number column that does not exist",
         good,
         {"--number-column", "phone"},
         "--number-column \"phone\": the table has no such column; its columns are \"mobile\", "
         "\"name\""},
        {"a number column past the last",
         good,
         {"--number-column", "3"},
         "--number-column \"3\": the table has 2 columns"},
        {"an unclosed quote",
         "mobile,name\r\n0911000111,\"Amy\r\n",
         {},
         "people.csv, row 2, column \"name\": the quote that opens this cell is never closed"},
        {"a name that is no column",
         good,
         {},
         "--message, column 6: {nam} names no column",
         "Dear {nam}"},
        {"a brace never closed",
         good,
         {},
         "\"{\" opens a column name that no \"}\" closes",
         "Dear {name"},
        {"a control byte in a number",
         "mobile,name\r\n\"0911\x1B[2J\",Amy\r\n",
         {},
         "recipient people.csv, row 2 holds the control byte 0x1B"},
        {"a line break in a number",
         "mobile,name\r\n\"0911\n0922\",Amy\r\n",
         {},
         "recipient people.csv, row 2 holds the control byte 0x0A"},
        {"a lone CR in a number",
         "mobile,name\r\n\"0911\r0922\",Amy\r\n",
         {},
         "recipient people.csv, row 2 holds the control byte 0x0D"},
        {"a character code page 950 lacks",
         "mobile,name\r\n0911000111,A\xF0\x9F\x98\x80\r\n",
         {},
         "people.csv, row 2, column \"name\": U+1F600 cannot be represented"},
        {"a row whose text comes out empty",
         "mobile,name\r\n0911000111,Amy\r\n0922000222,\r\n",
         {},
         "people.csv, row 3: the message comes out empty",
         "{name}"},
        {"a recipient outside the table",
         good,
         {"0955000555"},
         "recipient argument 1 has no row to fill them from"},
        {"an unknown table format",
         good,
         {"--table-format", "xls"},
         "--table-format: \"xls\" is no table format"},
        {"the table and the message on standard input",
         good,
         {"-f", "-"},
         "-f - and --table - cannot both read standard input",
         ""},
        {"a table that cannot be read", good, {"--table", "missing.csv"}, "missing.csv"},
        {"the table as the list of lines to send again",
         good,
         {"--failed-to", "./people.csv"},
         "--failed-to ./people.csv is the --table file"},
    };
    for (const Case& c : cases) {
        Write("people.csv", c.table);
        std::vector<std::string> arguments = {"-u", "acme", "--proxy", "PROXY"};
        if (!c.message.empty()) {
            arguments.insert(arguments.end(), {"-m", c.message});
        }
        const bool stdinTable = std::find(c.more.begin(), c.more.end(), "-f") != c.more.end();
        const bool otherTable = std::find(c.more.begin(), c.more.end(), "--table") != c.more.end();
        if (!otherTable) {
            arguments.insert(arguments.end(), {"--table", stdinTable ? "-" : "people.csv"});
        }
        arguments.insert(arguments.end(), c.more.begin(), c.more.end());
        const ProcessResult result = Run(arguments);
        EXPECT_EQ(result.status, 2) << c.name << ": " << result.err;
        EXPECT_NE(result.err.find(c.errorHas), std::string::npos) << c.name << ": " << result.err;
        EXPECT_FALSE(Exists("SMSLog.txt")) << c.name;
    }
    EXPECT_EQ(m_gateway.ConnectionCount(), 0u);
    for (const char* option : {"--number-column", "--table-format"}) {
        const ProcessResult result = Run({"-u", "acme", "-m", "x", option, "csv", "0911000111"});
        EXPECT_EQ(result.status, 2) << option;
        EXPECT_NE(result.err.find("--table"), std::string::npos) << option << ": " << result.err;
    }
}

// --check names the column and the encoding taken, warns of odd numbers by
// their row and shows the longest text; nothing is sent.
TEST_F(TableRunTest, CheckSaysWhichColumnAndEncodingWereTaken) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> more;
        std::vector<std::string> outHas;
    };
    const std::string table = "Mobile,Name\r\n0912345678,Amy\r\n12-34,Bob\r\n,\r\n0912345678," +
                              kWangBig5 + kWangBig5 + "\r\n";
    const std::vector<Case> cases = {
        {"code page 950 and the first column",
         table,
         {},
         {"table: people.csv, 4 rows under the header; code page 950 (Big5): no byte-order mark "
          "or --encoding, and its bytes are not valid UTF-8\n",
          "numbers: column 1, \"Mobile\" (the first; --number-column names another)\n",
          "warning: people.csv, row 3: \"12-34\" does not look like a mobile number\n",
          "warning: 0912345678 is 2 times in the list: people.csv, row 2, people.csv, row 5\n",
          "recipients: 4 lines, 3 to send, 1 blank line skipped\n",
          "message: a text for each row, filled from \"Name\"; the longest, people.csv, row 5:\n"
          "message: 9 characters, 15 bytes in code page 950",
          "SMS: 1 part (UCS-2, 9 of 70 units"}},
        {"UTF-8 with a mark, a column by name",
         "\xEF\xBB\xBF" + std::string("Name,Mobile\r\nAmy,0912345678\r\n"),
         {"--number-column", "MOBILE"},
         {"UTF-8, by its byte-order mark\n", "numbers: column 2, \"Mobile\"\n",
          "message: 6 characters"}},
    };
    for (const Case& c : cases) {
        Write("people.csv", c.bytes);
        std::vector<std::string> arguments = {"--check", "-u",         "acme", "--proxy",  "PROXY",
                                              "--table", "people.csv", "-m",   "Hi {name}"};
        arguments.insert(arguments.end(), c.more.begin(), c.more.end());
        const ProcessResult result = Run(arguments);
        EXPECT_EQ(result.status, 0) << c.name << ": " << result.err;
        for (const std::string& has : c.outHas) {
            EXPECT_NE(result.out.find(has), std::string::npos) << c.name << ": " << result.out;
        }
    }
    EXPECT_EQ(m_gateway.ConnectionCount(), 0u);
    EXPECT_FALSE(Exists("SMSLog.txt"));
}

// Each row's own text is what --max-parts, the --check total and the
// report's parts count: 71 Chinese characters take two parts in UCS-2.
TEST_F(TableRunTest, EachRowsTextCountsItsOwnParts) {
    std::string longName;
    for (int i = 0; i < 24; ++i) {
        longName += kWangBig5;
    }
    Write("people.csv", "Mobile,Name\r\n0911000111,Amy\r\n0922000222," + longName + "\r\n");
    const std::vector<std::string> table = {"-u",      "acme",       "--proxy", "PROXY",
                                            "--table", "people.csv", "-m",      "Hi {name}"};
    std::vector<std::string> check = table;
    check.push_back("--check");
    const ProcessResult counted = Run(check);
    EXPECT_EQ(counted.status, 0) << counted.err;
    EXPECT_NE(counted.out.find("SMS total: 3 SMS for 2 recipients, 2 texts\n"
                               "  text 1: 1 recipient x 1 part = 1 SMS\n"
                               "  text 2: 1 recipient x 2 parts = 2 SMS\n"
                               "largest: people.csv, row 3, 2 parts\n"),
              std::string::npos)
        << counted.out;
    std::vector<std::string> capped = table;
    capped.insert(capped.end(), {"--max-parts", "1"});
    const ProcessResult refused = Run(capped);
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("people.csv, row 3: its text needs 2 SMS parts"), std::string::npos)
        << refused.err;
    EXPECT_EQ(m_gateway.ConnectionCount(), 0u);
    std::vector<std::string> reported = table;
    reported.insert(reported.end(), {"--report", "r.jsonl", "--report-format", "jsonl"});
    m_gateway.Add(kOkReply);
    m_gateway.Add(kOkReply);
    const ProcessResult sent = Run(reported, {kPasswordVariable});
    EXPECT_EQ(sent.status, 0) << sent.err;
    const std::string report = Read("r.jsonl");
    EXPECT_NE(report.find("\"parts\":1"), std::string::npos) << report;
    EXPECT_NE(report.find("\"parts\":2"), std::string::npos) << report;
    EXPECT_NE(report.find("\"source\":\"table row 3\""), std::string::npos) << report;
}

} // namespace
} // namespace httpsms::cli
