#include "tests/cli/CommandFixture.h"

#include <chrono>
#include <csignal>
#include <sys/stat.h>
#include <thread>

namespace httpsms::cli {
namespace {

// "bob:pr0xy-pw" in Base64, written out so the check does not lean on the
// encoder it checks.
const std::string kProxyLogin = "Ym9iOnByMHh5LXB3";

class EncodingTest : public CommandTest {};

// Whatever the encoding of the file, the gateway gets the same code page 950
// bytes, and the output shows the line in the locale's codeset.
TEST_F(EncodingTest, MessageFileReachesTheGatewayAsCodePage950) {
    struct Case {
        const char* name;
        std::vector<std::string> encoding;
        std::string file;
        std::string message; // as form-encoded in the body
    };
    const std::vector<Case> cases = {
        {"UTF-8 by the locale", {}, "\xE6\xB8\xAC\xE8\xA9\xA6\n", "%B4%FA%B8%D5"},
        {"UTF-8 with a byte order mark", {}, "\xEF\xBB\xBF\xE6\xB8\xAC", "%B4%FA"},
        {"code page 950 bytes", {"--encoding", "big5"}, "\xB4\xFA\xB8\xD5\r\n", "%B4%FA%B8%D5"},
        {"bytes code page 950 lacks, as they are", {"--encoding", "cp950"}, "\x81\x30", "%810"},
        {"LF becomes CR LF, one final break dropped", {}, "a\nb\n\n", "a%0D%0Ab%0D%0A"},
        {"CR LF stays", {"--encoding", "big5"}, "a\r\nb", "a%0D%0Ab"},
        {"UTF-16 LE with a mark (Notepad's Unicode)",
         {},
         std::string("\xFF\xFE\x2C\x6E\x66\x8A\r\0\n\0", 10),
         "%B4%FA%B8%D5"},
        {"a mark over --encoding big5",
         {"--encoding", "big5"},
         "\xEF\xBB\xBF\xE6\xB8\xAC",
         "%B4%FA"},
        {"--encoding utf-16 without a mark",
         {"--encoding", "utf-16"},
         std::string("a\0b\0", 4),
         "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory directory("httpsms-cli");
        LoopbackServer gateway({kOkReply});
        WriteFileBytes(directory.Path() / "message.txt", c.file);
        std::vector<std::string> arguments{"-u",      "acme",
                                           "-f",      "message.txt",
                                           "--proxy", "127.0.0.1:" + std::to_string(gateway.Port()),
                                           "0911"};
        arguments.insert(arguments.end(), c.encoding.begin(), c.encoding.end());
        const ProcessResult result =
            RunCommandInProcess({arguments, {kPasswordVariable}, directory.Path(), ""});
        EXPECT_EQ(result.status, 0) << result.err;
        ASSERT_EQ(gateway.Requests().size(), 1u);
        EXPECT_EQ(BodyOf(gateway.Requests()[0]),
                  "CID=acme&CPW=pa%26ss%3Dw0rd&N=0911&M=" + c.message);
    }
}

// One --encoding covers the recipients file too. The same character is B4 FA in the body and E6 B8
// AC on the output, and the space inside the line is kept: as + in the body, as itself on the
// output.
TEST_F(EncodingTest, RecipientLinesInCodePage950AreShownInTheLocalesCodeset) {
    m_gateway.Add(kOkReply);
    Write("numbers.txt", "0911 \xB4\xFA\r\n");
    const ProcessResult result = Run(
        {"-u", "acme", "-m", "hi", "--proxy", "PROXY", "--encoding", "big5", "-t", "numbers.txt"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "[1/1] 0911 \xE6\xB8\xAC  \n");
    EXPECT_EQ(BodyOf(m_gateway.Requests().at(0)), "CID=acme&CPW=pa%26ss%3Dw0rd&N=0911+%B4%FA&M=hi");
}

// Notepad's "Unicode" and "UTF-8 with BOM" for every file the run reads:
// the gateway gets code page 950, and --check counts the characters, not
// the bytes of the file.
TEST_F(EncodingTest, EveryFileIsReadByItsByteOrderMark) {
    const std::string message("\xFF\xFE\x2C\x6E\x66\x8A\x61\x00\x62\x00\x63\x00\x2C\x6E\x66"
                              "\x8A\x64\x00\x65\x00",
                              20);
    Write("notice.txt", message);
    Write("numbers.txt", "\xEF\xBB\xBF"
                         "0912345678\r\n");
    Write("pw.txt", std::string("\xFE\xFF\0p\0w\0\r\0\n", 10));
    ::chmod((m_directory.Path() / "pw.txt").c_str(), 0600);
    const std::vector<std::string> arguments{
        "-u",     "acme",    "-f",   "notice.txt", "-t", "numbers.txt", "--password-file",
        "pw.txt", "--proxy", "PROXY"};
    std::vector<std::string> check = arguments;
    check.insert(check.begin(), "--check");
    const ProcessResult checked = Run(check, {});
    EXPECT_EQ(checked.status, 0) << checked.err;
    EXPECT_NE(checked.out.find("message: 9 characters, 13 bytes in code page 950"),
              std::string::npos)
        << checked.out;
    m_gateway.Add(kOkReply);
    const ProcessResult sent = Run(arguments, {});
    EXPECT_EQ(sent.status, 0) << sent.err;
    EXPECT_EQ(BodyOf(m_gateway.Requests().at(0)),
              "CID=acme&CPW=pw&N=0912345678&M=%B4%FA%B8%D5abc%B4%FA%B8%D5de");
}

class PasswordTest : public CommandTest {};

// The password reaches the request body only: never the output, the log or
// the list of failed lines, whatever its source.
TEST_F(PasswordTest, EachSourceReachesTheBodyAndNothingElse) {
    // The password's source varies while the expected body stays the same. The file "pw" is
    // written for each row, but it is read only where the arguments name it.
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
        std::string passwordFile;
    };
    const std::vector<Case> cases = {
        {"the variable", {}, {kPasswordVariable}, ""},
        {"a file's first line", {"--password-file", "pw"}, {}, kPassword + "\nnot this\n"},
        {"a file over the variable",
         {"--password-file", "pw"},
         {"HTTPSMS_PASSWORD=other"},
         kPassword + "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory directory("httpsms-cli");
        // A server error rather than a success, so that the recipient fails and is written to
        // retry.txt; otherwise the list of failed lines would have nothing in it to search.
        LoopbackServer gateway({kServerError});
        WriteFileBytes(directory.Path() / "pw", c.passwordFile);
        std::vector<std::string> arguments{
            "-u",          "acme",      "-m",
            "hi",          "--proxy",   "127.0.0.1:" + std::to_string(gateway.Port()),
            "--failed-to", "retry.txt", "0911"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const ProcessResult result =
            RunCommandInProcess({arguments, c.environment, directory.Path(), ""});
        EXPECT_EQ(result.status, 1) << result.err;
        ASSERT_EQ(gateway.Requests().size(), 1u);
        EXPECT_EQ(BodyOf(gateway.Requests()[0]), "CID=acme&CPW=pa%26ss%3Dw0rd&N=0911&M=hi");
        // Four places are searched: both output streams, the log and the retry list.
        for (const std::string& seen :
             {result.out, result.err, ReadFileBytes(directory.Path() / "SMSLog.txt"),
              ReadFileBytes(directory.Path() / "retry.txt")}) {
            EXPECT_EQ(seen.find("pa&ss"), std::string::npos) << seen;
        }
    }
}

// As ssh does for a key file: used, with a warning, when others may read
// or write it.
TEST_F(PasswordTest, PasswordFileOthersMayReadIsUsedWithAWarning) {
    // 0600 is the owner alone, 0640 adds reading for the group, 0602 adds writing for others. The
    // trace prints the mode in decimal, so a failure under 0640 is labelled 416.
    for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0602}}) {
        SCOPED_TRACE(mode);
        TempDirectory directory("httpsms-cli");
        LoopbackServer gateway({kOkReply});
        // The mode is set after the write, so the umask in force when the file was made has no say
        // in it.
        WriteFileBytes(directory.Path() / "pw", kPassword + "\n");
        ::chmod((directory.Path() / "pw").c_str(), mode);
        const ProcessResult result = RunCommandInProcess(
            {{"-u", "acme", "-m", "hi", "--proxy", "127.0.0.1:" + std::to_string(gateway.Port()),
              "--password-file", "pw", "0911"},
             {},
             directory.Path(),
             ""});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(gateway.ConnectionCount(), 1u);
        // The text stops at "mode 6" because 640 and 602 share that digit, so one search serves
        // both.
        const bool warned = result.err.find("httpsms-send: warning: other users may read or "
                                            "write pw (mode 6") != std::string::npos;
        // Checked both ways: the two open modes must warn and 0600 must stay silent.
        EXPECT_EQ(warned, mode != 0600) << result.err;
    }
}

TEST_F(PasswordTest, ProxyPasswordGoesOnlyIntoProxyAuthorization) {
    m_gateway.Add(kOkReply);
    const ProcessResult result =
        Run({"-u", "acme", "-m", "hi", "--proxy", "PROXY", "--proxy-user", "bob", "0911"},
            {kPasswordVariable, "HTTPSMS_PROXY_PASSWORD=pr0xy-pw"});
    EXPECT_EQ(result.status, 0) << result.err;
    const std::string request = m_gateway.Requests().at(0);
    // The whole header line is matched up to its CR LF, so extra characters after the encoded
    // login would fail.
    EXPECT_NE(request.find("Proxy-Authorization: Basic " + kProxyLogin + "\r\n"), std::string::npos)
        << request;
    EXPECT_EQ(request.find("pr0xy-pw"), std::string::npos);
    // "pr0xy" is spelt with a zero, so the search cannot hit ordinary words such as --proxy.
    EXPECT_EQ(result.out.find("pr0xy"), std::string::npos);
    EXPECT_EQ(result.err.find("pr0xy"), std::string::npos);
}

// With no file and no variable the password is asked on the terminal with
// echo off; the proxy's only when a proxy user is given. The terminal is a
// process's own, so the shipped program runs.
TEST_F(PasswordTest, AskedOnTheTerminalWithoutEcho) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
        std::vector<std::pair<std::string, std::string>> prompts; // and their answers
        std::string requestHas;
    };
    // The proxy answer ends in CR LF, yet the expected header encodes just "bob:pr0xy-pw", so
    // neither byte of the line end may become part of the password. The last row has no prompts
    // and expects an untouched terminal.
    const std::vector<Case> cases = {
        {"the gateway password",
         {},
         {},
         {{"Korvane password: ", kPassword + "\n"}},
         "CPW=pa%26ss%3Dw0rd&"},
        {"the proxy password, with a proxy user",
         {"--proxy-user", "bob"},
         {kPasswordVariable},
         {{"Proxy password: ", "pr0xy-pw\r\n"}},
         "Proxy-Authorization: Basic " + kProxyLogin + "\r\n"},
        {"nothing asked with every password given", {}, {kPasswordVariable}, {}, "CPW="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory directory("httpsms-cli");
        LoopbackServer gateway({kOkReply});
        ProcessSetup setup{{"-u", "acme", "-m", "hi", "--proxy",
                            "127.0.0.1:" + std::to_string(gateway.Port()), "0911"},
                           c.environment,
                           directory.Path(),
                           ""};
        setup.arguments.insert(setup.arguments.end(), c.arguments.begin(), c.arguments.end());
        setup.askingTerminal = true;
        SendProcess process(setup);
        // Prompts are answered in the order listed, before the wait below: no request can come
        // while the program still waits for a password.
        for (const auto& [prompt, answer] : c.prompts) {
            process.AnswerTerminal(prompt, answer);
        }
        // The shipped program pauses 3 s after the recipient; a signal ends
        // the pause (or the wait for the reply) at once.
        while (gateway.Requests().empty() || BodyOf(gateway.Requests()[0]).empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Sent only after a request body has been seen, so the run is past its prompts and the
        // captured request can be checked.
        process.Signal(SIGTERM);
        const ProcessResult result = process.Finish();
        // The gateway's reply is a success, but a run ended by the signal still reports 130.
        EXPECT_EQ(result.status, 130) << result.err;
        ASSERT_EQ(gateway.Requests().size(), 1u);
        EXPECT_NE(gateway.Requests()[0].find(c.requestHas), std::string::npos)
            << gateway.Requests()[0];
        if (c.prompts.empty()) {
            EXPECT_EQ(result.terminal, "");
        }
        for (const std::string& seen : {result.terminal, result.out, result.err}) {
            EXPECT_EQ(seen.find("pa&ss"), std::string::npos) << seen;
            EXPECT_EQ(seen.find("pr0xy"), std::string::npos) << seen;
        }
    }
}

// A refused password is named by its source only: not its character, not
// where in it the character stands.
TEST_F(PasswordTest, UnrepresentablePasswordIsRefusedWithoutShowingIt) {
    // The emoji has no place in code page 950, and the letters around it give the last check
    // something to look for.
    const ProcessResult result = Run({"-u", "acme", "-m", "hi", "--proxy", "PROXY", "0911"},
                                     {"HTTPSMS_PASSWORD=pw\xF0\x9F\x98\x80zz"});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("HTTPSMS_PASSWORD"), std::string::npos) << result.err;
    // Refusals of a recipient or a message do give the code point and column; for a password
    // either would tell part of the secret.
    EXPECT_EQ(result.err.find("U+"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("column"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("pw"), std::string::npos) << result.err;
    // The refusal has to come before the gateway is contacted.
    EXPECT_EQ(m_gateway.ConnectionCount(), 0u);
}

} // namespace
} // namespace httpsms::cli
