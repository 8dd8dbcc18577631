// The command line's pieces that need no process: each a table of cases.

#include "cli/CommandInputs.h"
#include "cli/Interrupt.h"
#include "cli/PreSendCheck.h"
#include "cli/ProgressLine.h"
#include "cli/ReportText.h"
#include "cli/SendOptions.h"
#include "cli/SmsParts.h"
#include "tests/cli/ConsoleEncoding.h"
#include "tests/cli/ShellRules.h"

#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace httpsms::cli {
namespace {

using std::chrono::milliseconds;

TEST(FormatDurationTest, RoundsToTheNearestSecond) {
    struct Case {
        milliseconds length;
        const char* text;
    };
    for (const Case& c :
         {Case{milliseconds(0), "0 s"}, Case{milliseconds(499), "0 s"},
          Case{milliseconds(3010), "3 s"}, Case{milliseconds(14600), "15 s"},
          Case{milliseconds(15007), "15 s"}, Case{milliseconds(59500), "1 min 00 s"},
          Case{milliseconds(125000), "2 min 05 s"}, Case{milliseconds(3599500), "1 h 00 min"},
          Case{milliseconds(3720000), "1 h 02 min"}}) {
        EXPECT_EQ(FormatDuration(c.length), c.text) << c.length.count() << " ms";
    }
}

// The pause between recipients: it may not end before its length, however
// little of the last millisecond is left after a slice.
TEST(PauseTest, LastsItsWholeLengthWithoutASignal) {
    for (const milliseconds length : {milliseconds(1), milliseconds(3), milliseconds(7)}) {
        for (int i = 0; i < 20; ++i) {
            int slices = 0;
            const auto start = std::chrono::steady_clock::now();
            PauseUnlessInterrupted(length, milliseconds(1), [&] { ++slices; });
            EXPECT_GE(std::chrono::steady_clock::now() - start, length) << length.count() << " ms";
            EXPECT_GE(slices, 1);
        }
    }
}

std::string HelpText() {
    std::FILE* out = std::tmpfile();
    std::string program = "httpsms-send";
    std::string option = "--help";
    char* arguments[] = {program.data(), option.data(), nullptr};
    const ParsedCommandLine parsed = ParseCommandLine(2, arguments, out, stderr);
    EXPECT_EQ(parsed.exitStatus, 0);
    std::string text(static_cast<std::size_t>(std::ftell(out)), '\0');
    std::rewind(out);
    text.resize(std::fread(text.data(), 1, text.size(), out));
    std::fclose(out);
    return text;
}

// The examples are typed as they stand in the platform's shell; the second
// try keeps the first run's unsure list.
TEST(HelpTest, ExamplesSpeakThePlatformsShellAndKeepTheFirstUnsureList) {
    const std::string help = HelpText();
    const ShellRules rules = HelpShellRules();
    for (const std::string& required : rules.required) {
        EXPECT_NE(help.find(required), std::string::npos) << "missing: " << required;
    }
    for (const std::string& forbidden : rules.forbidden) {
        EXPECT_EQ(help.find(forbidden), std::string::npos) << "found: " << forbidden;
    }
    const std::size_t retry = help.find("-t retry.txt");
    ASSERT_NE(retry, std::string::npos) << help;
    const std::size_t first = help.find("--unsure-to unsure.txt");
    const std::size_t second = help.find("--unsure-to ", retry);
    EXPECT_LT(first, retry);
    EXPECT_EQ(help.compare(second, 23, "--unsure-to unsure2.txt"), 0) << help.substr(retry, 120);
}

std::u16string Repeat(std::u16string_view piece, std::size_t times) {
    std::u16string out;
    for (std::size_t i = 0; i < times; ++i) {
        out += piece;
    }
    return out;
}

// The limits of one part and of each part of a split message, in both
// alphabets, and the characters that change the count.
TEST(CountSmsPartsTest, PartsAtEveryBoundary) {
    struct Case {
        const char* name;
        std::u16string message;
        bool gsm7;
        std::size_t units;
        std::size_t parts;
        std::size_t singleLimit;
    };
    const std::u16string test = u"\u6E2C"; // 測
    const std::vector<Case> cases = {
        {"empty", u"", true, 0, 0, 160},
        {"GSM at its single limit", Repeat(u"a", 160), true, 160, 1, 160},
        {"GSM one past it", Repeat(u"a", 161), true, 161, 2, 160},
        {"GSM two full parts", Repeat(u"a", 306), true, 306, 2, 160},
        {"GSM one past two parts", Repeat(u"a", 307), true, 307, 3, 160},
        {"an extension character counts two", Repeat(u"a", 159) + u"[", true, 161, 2, 160},
        {"an extension character never straddles two parts",
         Repeat(u"a", 152) + u"\u20AC" + Repeat(u"a", 152), true, 306, 3, 160},
        {"UCS-2 at its single limit", Repeat(test, 70), false, 70, 1, 70},
        {"UCS-2 one past it", Repeat(test, 71), false, 71, 2, 70},
        {"UCS-2 two full parts", Repeat(test, 134), false, 134, 2, 70},
        {"UCS-2 past two parts", Repeat(test, 135), false, 135, 3, 70},
        {"one character outside GSM makes it all UCS-2", Repeat(u"a", 69) + test, false, 70, 1, 70},
        {"a surrogate pair never straddles two parts",
         Repeat(test, 66) + u"\U0001F600" + Repeat(test, 3), false, 71, 2, 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SmsParts parts = CountSmsParts(c.message);
        EXPECT_EQ(parts.gsm7, c.gsm7);
        EXPECT_EQ(parts.units, c.units);
        EXPECT_EQ(parts.parts, c.parts);
        EXPECT_EQ(parts.singleLimit, c.singleLimit);
    }
}

TEST(LooksLikeMobileNumberTest, PlusAndEightToFifteenDigits) {
    struct Case {
        const char* line;
        bool looks;
    };
    for (const Case& c :
         {Case{"0912345678", true}, Case{"+886912345678", true}, Case{" 0912345678\t", true},
          Case{"12345678", true}, Case{"1234567", false}, Case{"123456789012345", true},
          Case{"1234567890123456", false}, Case{"0912 345 678", false},
          Case{"++886912345678", false}, Case{"0912-345678", false}, Case{"", false},
          Case{"+", false}}) {
        EXPECT_EQ(LooksLikeMobileNumber(c.line), c.looks) << c.line;
    }
}

TEST(TimeLeftTest, PausesAndMeanExchangesOfWhatIsToCome) {
    struct Case {
        std::size_t toCome;
        milliseconds pause;
        milliseconds mean;
        milliseconds spent;
        long long seconds;
    };
    for (const Case& c : {Case{3, milliseconds(3000), milliseconds(0), milliseconds(0), 9},
                          Case{3, milliseconds(3000), milliseconds(500), milliseconds(0), 11},
                          Case{1, milliseconds(3000), milliseconds(0), milliseconds(2500), 1},
                          Case{1, milliseconds(3000), milliseconds(0), milliseconds(3000), 0},
                          Case{1, milliseconds(3000), milliseconds(0), milliseconds(9000), 0},
                          Case{2, milliseconds(3000), milliseconds(1), milliseconds(0), 7}}) {
        EXPECT_EQ(TimeLeft(c.toCome, c.pause, c.mean, c.spent).count(), c.seconds)
            << c.toCome << " to come, " << c.spent.count() << " ms spent";
    }
}

TEST(ReplaceLineBreaksTest, EachBreakOnce) {
    struct Case {
        const char* text;
        const char* oneLine;
        const char* crLf;
    };
    for (const Case& c : {Case{"a\r\nb", "a / b", "a\r\nb"}, Case{"a\nb", "a / b", "a\r\nb"},
                          Case{"a\rb", "a / b", "a\r\nb"}, Case{"a\n\rb", "a /  / b", "a\r\n\r\nb"},
                          Case{"\r\n\r\n", " /  / ", "\r\n\r\n"}, Case{"ab", "ab", "ab"}}) {
        EXPECT_EQ(ReplaceLineBreaks(c.text, " / "), c.oneLine) << c.text;
        EXPECT_EQ(WithCrLf(c.text), c.crLf) << c.text;
    }
}

// Wide characters take two columns and are never cut in half, in the
// console's encoding of each platform.
TEST(FitToColumnsTest, CutsAtTheColumnsThereAre) {
    const ConsoleEncodingForTest encoding;
    const std::string both = TwoWideCharacters();
    const std::string first = both.substr(0, both.size() / 2);
    struct Case {
        std::string text;
        std::size_t columns;
        std::string fitted;
    };
    for (const Case& c :
         {Case{"[1/2] 0911", 80, "[1/2] 0911"}, Case{"[1/2] 0911", 5, "[1/2]"}, Case{both, 4, both},
          Case{both, 3, first}, Case{"a" + first, 2, "a"}, Case{"abc", 0, ""}}) {
        EXPECT_EQ(FitToColumns(c.text, c.columns), c.fitted) << c.text << " in " << c.columns;
    }
}

} // namespace
} // namespace httpsms::cli
