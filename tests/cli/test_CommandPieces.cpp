// The command line's pieces that need no process: each a table of cases.

#include "cli/CommandFields.h"
#include "cli/CommandInputs.h"
#include "cli/Interrupt.h"
#include "cli/PreSendCheck.h"
#include "cli/ProgressLine.h"
#include "cli/ReportText.h"
#include "cli/SendOptions.h"
#include "cli/SmsParts.h"
#include "cli/TextEncoding.h"
#include "cli/UsageError.h"
#include "tests/cli/ConsoleEncoding.h"
#include "tests/cli/ShellRules.h"

#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace httpsms::cli {
namespace {

using std::chrono::milliseconds;

// A table row's own text for its line, the message for a line without one
// and past the last line; the lines read back as they were gathered.
TEST(CommandFieldsTest, EachLineGetsItsOwnTextOrTheMessage) {
    std::vector<Recipient> recipients(3);
    recipients[0] = {.line = "0911", .place = "people.csv, row 2", .message = Text("for 1")};
    recipients[1] = {.line = "0922", .place = "argument 1"};
    recipients[2] = {.line = "", .place = "people.csv, row 3", .message = Text()};
    CommandFields fields({.message = "{x}"}, recipients);
    EXPECT_EQ(fields.MessageTextFor(0), "for 1");
    EXPECT_EQ(fields.MessageTextFor(1), "{x}");
    EXPECT_EQ(fields.MessageTextFor(2), "");
    EXPECT_EQ(fields.MessageTextFor(3), "{x}");
    EXPECT_EQ(fields.MessageText(), "{x}");
    ASSERT_EQ(fields.RecipientLineCount(), 3u);
    EXPECT_EQ(fields.RecipientLine(1), "0922");
    EXPECT_EQ(fields.RecipientLine(3), "");
    EXPECT_EQ(fields.RecipientsText(), "0911\r\n0922\r\n\r\n");
}

TEST(FormatDurationTest, RoundsToTheNearestSecond) {
    struct Case {
        milliseconds length;
        const char* text;
    };
    // Rounding comes before the split into units: 59500 ms is 60 s and so "1 min 00 s", and
    // 3599500 ms is 3600 s and so "1 h 00 min". From an hour on, seconds are no longer shown.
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
        // Repeated because what is left of the last millisecond differs from one pass to the next.
        for (int i = 0; i < 20; ++i) {
            int slices = 0;
            const auto start = std::chrono::steady_clock::now();
            PauseUnlessInterrupted(length, milliseconds(1), [&] { ++slices; });
            // Only the lower bound is checked, since a busy machine may stretch the pause. The
            // start is taken before the call, so the measured time cannot come out shorter than
            // the pause itself.
            EXPECT_GE(std::chrono::steady_clock::now() - start, length) << length.count() << " ms";
            EXPECT_GE(slices, 1);
        }
    }
}

// A file's byte order mark decides its encoding on either platform; a file
// without one that is UTF-8 beyond ASCII is refused only where code page
// 950 is merely the default. "測試" is E6 B8 AC E8 A9 A6 in UTF-8, 6E 2C 8A
// 66 in UTF-16 and B4 FA B8 D5 in code page 950.
TEST(FileEncodingTest, ByteOrderMarkDecidesAndTheDefaultRefusesWhatLooksLikeUtf8) {
    using Origin = TextEncoding::Origin;
    struct Case {
        const char* name;
        const char* encoding;
        Origin origin;
        std::string bytes;
        std::optional<std::string> text; // nullopt: refused
        std::string refusalHas = "";
    };
    const std::string utf8 = "\xE6\xB8\xAC\xE8\xA9\xA6";
    const std::string big5 = "\xB4\xFA\xB8\xD5";
    const std::string le("\x2C\x6E\x66\x8A\r\0\n\0", 8);
    const std::string be("\x6E\x2C\x8A\x66\0\r\0\n", 8);
    const std::vector<Case> cases = {
        {"UTF-8 with a mark, default 950", "cp950", Origin::SystemDefault, "\xEF\xBB\xBF" + utf8,
         big5},
        {"UTF-16 LE with a mark (Notepad's Unicode)", "cp950", Origin::SystemDefault,
         "\xFF\xFE" + le, big5 + "\r\n"},
        {"UTF-16 BE with a mark", "cp950", Origin::SystemDefault, "\xFE\xFF" + be, big5 + "\r\n"},
        {"a mark over a named big5", "big5", Origin::Named, "\xFF\xFE" + le, big5 + "\r\n"},
        {"a mark over the locale's UTF-8", "UTF-8", Origin::SystemDefault, "\xFE\xFF" + be,
         big5 + "\r\n"},
        {"UTF-8 without a mark, default 950", "cp950", Origin::SystemDefault, utf8, std::nullopt,
         "notice.txt: looks like UTF-8"},
        {"UTF-8 without a mark, named big5", "big5", Origin::Named, utf8, utf8},
        {"UTF-8 without a mark, named utf-8", "utf-8", Origin::Named, utf8, big5},
        {"Big5 without a mark, default 950", "cp950", Origin::SystemDefault, big5 + "\r\n",
         big5 + "\r\n"},
        {"ASCII, default 950", "cp950", Origin::SystemDefault, "0912345678\n", "0912345678\n"},
        {"an overlong form is no UTF-8", "cp950", Origin::SystemDefault, "\xC0\x80", "\xC0\x80"},
        {"a surrogate is no UTF-8", "cp950", Origin::SystemDefault, "\xED\xA0\x80", "\xED\xA0\x80"},
        {"utf-16 without a mark is little-endian", "utf-16", Origin::Named, le, big5 + "\r\n"},
        {"utf-16be without a mark", "UTF-16BE", Origin::Named, be, big5 + "\r\n"},
        {"UTF-16 cut mid-unit", "cp950", Origin::SystemDefault, "\xFF\xFE\x2C\x6E\x66",
         std::nullopt, "notice.txt, line 1, column 2: not valid UTF-16LE"},
        {"UTF-16 with a lone surrogate", "utf-16", Origin::Named,
         std::string("a\0\x00\xD8"
                     "b\0",
                     6),
         std::nullopt, "not valid UTF-16LE"},
        {"UTF-16 beyond code page 950", "cp950", Origin::SystemDefault,
         std::string("\xFF\xFE"
                     "a\0\x3D\xD8\x00\xDE",
                     8),
         std::nullopt, "notice.txt, line 1, column 2: U+1F600 cannot be represented"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TextEncoding encoding(c.encoding, c.origin);
        const TextPlace place{"notice.txt", true};
        if (c.text) {
            EXPECT_EQ(encoding.FileToCodePage950(c.bytes, place), *c.text);
            continue;
        }
        try {
            encoding.FileToCodePage950(c.bytes, place);
            ADD_FAILURE() << "not refused";
        } catch (const UsageError& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find(c.refusalHas), std::string::npos) << message;
            if (c.refusalHas.find("looks like UTF-8") != std::string::npos) {
                EXPECT_NE(message.find("--encoding utf-8"), std::string::npos) << message;
                EXPECT_NE(message.find("--encoding big5"), std::string::npos) << message;
            }
        }
    }
}

// A file written for -t again reads back as it was written, whatever its
// encoding; a UTF-16 one carries its mark and has UTF-16 line breaks too.
TEST(FileEncodingTest, RetryFileTextReadsBackInItsEncoding) {
    const Text lines = "0911 \xB4\xFA\n0922\n";
    struct Case {
        const char* name;
        std::string start;
    };
    for (const Case& c : {Case{"utf-16", "\xFF\xFE"
                                         "0\0"},
                          Case{"utf-16be", "\xFE\xFF\0"
                                           "0"},
                          Case{"utf-8", "0911 \xE6\xB8\xAC\n"}, Case{"big5", "0911 \xB4\xFA\n"}}) {
        SCOPED_TRACE(c.name);
        const TextEncoding encoding(c.name);
        const std::string bytes = encoding.FileFromCodePage950(lines);
        EXPECT_EQ(bytes.substr(0, c.start.size()), c.start);
        EXPECT_EQ(encoding.FileToCodePage950(bytes, {"retry.txt", true}), lines);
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
// try keeps the first run's unsure list; every line fits 80 columns.
TEST(HelpTest, ExamplesSpeakThePlatformsShellAndKeepTheFirstUnsureList) {
    const std::string help = HelpText();
    for (const Text& line : SplitLines(help)) {
        EXPECT_LE(line.size(), 80u) << line;
    }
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
        // Counted in the message's own alphabet: septets for GSM, where an extension character
        // takes two, and 16-bit units for UCS-2, where a surrogate pair takes two.
        std::size_t units;
        std::size_t parts;
        // Depends on the alphabet alone: 160 or 70, also for a message that is empty or already
        // split.
        std::size_t singleLimit;
    };
    const std::u16string test = u"\u6E2C"; // 測
    // A split message holds less in each part, 153 septets or 67 UCS-2 units, as the joining
    // header takes room: 306 is 2 x 153 and 134 is 2 x 67, and one more opens a third part. In the
    // straddling row 152 letters leave one septet free, too few for the euro sign's two. It moves
    // to part two with 151 letters, and the last letter needs part three, though 306 units would
    // otherwise fit in two.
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
    // Blanks and tabs around the number are ignored, but one inside it, or a hyphen, rules it out.
    // The length counts digits without the single optional plus: "+886912345678" has 12. Seven and
    // sixteen digits fall just outside the range.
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
    // Each row fits toCome x (pause + mean) - spent, rounded up to whole seconds and never below
    // zero. Two to come at 3000 + 1 ms make 6002 ms, so 7 s, where rounding to the nearest would
    // give 6; 9000 ms spent of a 3000 ms pause gives 0.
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
    // Only "\r\n" in this order is a single break; "\n\r" counts as two and gets two separators.
    // Text that already has "\r\n" comes out of WithCrLf unchanged, so its breaks are not doubled.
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
    // Has to stay alive for the whole test, since FitToColumns measures in the encoding it sets
    // up.
    const ConsoleEncodingForTest encoding;
    const std::string both = TwoWideCharacters();
    // Both characters have the same byte length, so half the bytes is exactly the first one: 3 of
    // 6 in UTF-8, 2 of 4 in code page 950.
    const std::string first = both.substr(0, both.size() / 2);
    struct Case {
        std::string text;
        std::size_t columns;
        std::string fitted;
    };
    // A wide character that does not fit is dropped whole and its column stays unused: in 3
    // columns the first takes two and the second would need a fourth. "a" and a wide character
    // need 3, so 2 columns keep just "a".
    for (const Case& c :
         {Case{"[1/2] 0911", 80, "[1/2] 0911"}, Case{"[1/2] 0911", 5, "[1/2]"}, Case{both, 4, both},
          Case{both, 3, first}, Case{"a" + first, 2, "a"}, Case{"abc", 0, ""}}) {
        EXPECT_EQ(FitToColumns(c.text, c.columns), c.fitted) << c.text << " in " << c.columns;
    }
}

} // namespace
} // namespace httpsms::cli
