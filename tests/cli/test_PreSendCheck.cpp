/*
 * Checks the --check option, which reports what a send would do without doing it. Each test runs
 * the command with a message and recipients, then looks for expected sentences: on standard output
 * when a send could start, on standard error when it would be refused with status 2. The large
 * table covers counts, duplicates, odd numbers, SMS parts and body length, and ends by making sure
 * that no connection and no log came of it. The other tests cover the wording for reply codes, the
 * place named in a refusal, and a missing password.
 */
#include "sending/SendRun.h"
#include "tests/cli/CommandFixture.h"

namespace httpsms::cli {
namespace {

// Repeats whole pieces, so a character of several bytes is never cut: kTest 70 times is 210 bytes
// but 70 characters.
std::string Repeat(const std::string& piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) {
        out += piece;
    }
    return out;
}

const std::string kTest = "\xE6\xB8\xAC"; // 測, two bytes in code page 950

// 0912345678 twelve times, then 22 lines that are no number.
std::vector<std::string> Numbers() {
    // Parentheses, not braces: twelve copies of the number. With the loop's x1 to x22 behind them,
    // x1 is argument 13 and x20 is argument 32.
    std::vector<std::string> numbers(12, "0912345678");
    for (int i = 1; i <= 22; ++i) {
        numbers.push_back("x" + std::to_string(i));
    }
    return numbers;
}

// One run of the check. The texts in shown are searched for separately, so their order and
// whatever stands between them are not tested.
struct CheckCase {
    const char* name;
    std::vector<std::string> numbers;
    std::string message;
    int status;
    std::vector<std::string> shown; // each on standard output, or on standard error for status 2
};

// The check tells the time of the real pause.
class PreSendCheckTest : public CommandTest {
  protected:
    // Set in the body because m_pause belongs to the base class, which a member initializer list
    // cannot reach.
    PreSendCheckTest() { m_pause = kPauseAfterRecipient; }
};

// Nothing is sent or logged, whatever the check finds. Where the limits of
// an SMS part lie is for CountSmsParts' own table; here only how the report
// words the parts, once for each alphabet.
TEST_F(PreSendCheckTest, ReportsWhatASendWouldDo) {
    // In the first row five of six lines are to be sent, at 3 s each, giving 15 s; the number with
    // a leading space still counts as a duplicate. For UCS-2, 70 characters are 140 bytes, and
    // each byte becomes three such as %B4, giving 420. "a b&\n" has six characters once LF is CR
    // LF, and 3 plain plus 3 encoded ones of three bytes make 12. The long list names ten places
    // of twelve and warns of twenty odd lines of 22.
    const std::vector<CheckCase> cases = {
        {"duplicates, odd numbers and a blank line",
         {"0912345678", " 0912345678", "12ab", "", "+886912345678", "0912 345 678"},
         "hi",
         0,
         {"recipients: 6 lines, 5 to send, 1 blank line skipped\n",
          "warning: 0912345678 is 2 times in the list: argument 1, argument 2\n",
          "warning: argument 3: \"12ab\" does not look like a mobile number\n",
          "warning: argument 6: \"0912 345 678\" does not look like a mobile number\n",
          "time: at least 15 s (3 s a recipient)\n", "check: a send would start\n"}},
        {"an empty argument last is one blank line",
         {"0912345678", ""},
         "hi",
         0,
         {"recipients: 2 lines, 1 to send, 1 blank line skipped\n"}},
        {"an empty argument first is one blank line",
         {"", "0912345678"},
         "hi",
         0,
         {"recipients: 2 lines, 1 to send, 1 blank line skipped\n"}},
        {"GSM at its single limit",
         {"0912345678"},
         Repeat("a", 160),
         0,
         {"SMS: 1 part (GSM 7-bit, 160 of 160 septets in one; 153 a part when split)\n"}},
        {"UCS-2 at its single limit",
         {"0912345678"},
         Repeat(kTest, 70),
         0,
         {"SMS: 1 part (UCS-2, 70 of 70 units in one; 67 a part when split)\n",
          "message: 70 characters, 140 bytes in code page 950, 420 bytes in the request body\n"}},
        {"the body's length counts the encoding",
         {"0912345678"},
         "a b&\n",
         0,
         {"message: 6 characters, 6 bytes in code page 950, 12 bytes in the request body\n"}},
        {"a character code page 950 lacks",
         {"0912345678"},
         "ok \xF0\x9F\x98\x80",
         2,
         {"--message, line 1, column 4: U+1F600 cannot be represented in code page 950"}},
        {"an empty message",
         {"0912345678"},
         "",
         2,
         {"a send would be refused: \xE8\xB3\x87\xE6\x96\x99\xE8\xBC\xB8\xE5\x85\xA5\xE4\xB8"
          "\x8D\xE5\xAE\x8C\xE6\x95\xB4 ! (empty: the message)\n"}},
        {"one of each in the singular",
         {"0912345678"},
         "a",
         0,
         {"message: 1 character, 1 byte in code page 950, 1 byte in the request body\n",
          "replies: not judged, every reply counts as sent (--sent-code names the codes that "
          "mean sent)\n"}},
        {"a long list warns in bounded lines",
         Numbers(),
         "hi",
         0,
         {"warning: 0912345678 is 12 times in the list: argument 1, argument 2, argument 3, "
          "argument 4, argument 5, argument 6, argument 7, argument 8, argument 9, argument 10 "
          "and 2 more\n",
          "warning: argument 32: \"x20\" does not look like a mobile number\n",
          "warning: 2 lines more that do not look like a mobile number\n"}},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments{"--check", "-u", "acme", "-m", c.message};
        arguments.insert(arguments.end(), c.numbers.begin(), c.numbers.end());
        const ProcessResult result = Run(arguments);
        EXPECT_EQ(result.status, c.status) << result.out << result.err;
        for (const std::string& shown : c.shown) {
            // A refused check reports on standard error, so the stream to search follows from the
            // expected status.
            EXPECT_NE((c.status == 2 ? result.err : result.out).find(shown), std::string::npos)
                << shown << "\nin:\n"
                << result.out << result.err;
        }
    }
    // Once after the loop is enough, since the gateway and the directory are shared by all the
    // rows.
    EXPECT_EQ(m_gateway.ConnectionCount(), 0u);
    EXPECT_FALSE(Exists("SMSLog.txt"));
}

TEST_F(PreSendCheckTest, SentCodesAreNamed) {
    // Codes may be joined by a comma or given by repeating the option; both add to one list, named
    // in the order given.
    const ProcessResult result = Run({"--check", "-u", "acme", "-m", "hi", "--sent-code", "0,ok",
                                      "--sent-code", "1", "0912345678"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("replies: sent when the reply code is 0, ok, 1; any other is a "
                              "refusal\n"),
              std::string::npos)
        << result.out;
}

TEST_F(PreSendCheckTest, RefusalNamesFileLineAndColumn) {
    // Columns count characters, not bytes: 0, 9, the euro sign, then the emoji at column 4, though
    // it starts at the sixth byte. The euro sign passes because code page 950 has it.
    Write("numbers.txt", "0912345678\n09\xE2\x82\xAC\xF0\x9F\x98\x80\n");
    const ProcessResult result = Run({"--check", "-u", "acme", "-m", "hi", "-t", "numbers.txt"});
    EXPECT_EQ(result.status, 2);
    // Compared whole, so the refusal must be the one thing on standard error.
    EXPECT_EQ(result.err, "httpsms-send: numbers.txt, line 2, column 4: U+1F600 cannot be "
                          "represented in code page 950 (Big5)\n");
}

TEST_F(PreSendCheckTest, MissingPasswordIsFoundWithoutATerminal) {
    const ProcessResult result =
        RunProcess({"--check", "-u", "acme", "-m", "hi", "0912345678"}, {});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("no password"), std::string::npos) << result.err;
}

} // namespace
} // namespace httpsms::cli
