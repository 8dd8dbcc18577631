// The rules the two windows share: the spin edit's value, step and typing, the
// error display's full stop, the application title, the code page check of
// a field read, the lines of a control's text and the program's entry. The same rows run on
// Linux and under Wine.

#include "frontend/ApplicationTitle.h"
#include "frontend/FieldEncoding.h"
#include "frontend/FullStop.h"
#include "frontend/ProgramEntry.h"
#include "frontend/SpinEditTyping.h"
#include "frontend/SpinEditValue.h"
#include "frontend/TextLines.h"
#include "sending/CodePage.h"
#include "sending/Failure.h"

#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

using namespace httpsms;

namespace {

// Makes a row readable whatever the terminal's encoding: only code units below 0x80 are copied as
// they are.
std::string Utf8(std::u16string_view text) {
    // For failure messages only: every row's text is shown as its code units.
    std::string shown;
    for (const char16_t c : text) {
        // The number is decimal, not hexadecimal: é (U+00E9) is shown with 233, and a character
        // outside the BMP gives two numbers, one for each surrogate.
        shown += c < 0x80 ? std::string(1, static_cast<char>(c)) : "\\u" + std::to_string(c);
    }
    return shown;
}

} // namespace

// Spaces are accepted in front but not behind, a sign may stand before the hexadecimal prefix, and
// bare "1F90" without a prefix is no number. Text that does not parse to its end, or goes past the
// range of int, counts as 0 as a whole: "$80000000" must not wrap to a negative value.
TEST(FrontEndRules, SpinEditValueReadsTheWholeText) {
    // The smallest int is written as -2147483647 - 1 because the literal 2147483648 does not fit
    // an int.
    const struct {
        std::u16string_view text;
        int value;
    } rows[] = {
        {u"8080", 8080},
        {u"", 0},
        {u"abc", 0},
        {u"-5", -5},
        {u"70000", 70000},
        {u"+80", 80},
        {u"  80", 80},
        {u"80 ", 0},
        {u"- 80", 0},
        {u"$1F90", 8080},
        {u"x1f90", 8080},
        {u"X1F90", 8080},
        {u"0x1F90", 8080},
        {u"0X1f90", 8080},
        {u"-$10", -16},
        {u"1F90", 0},
        {u"2147483647", 2147483647},
        {u"2147483648", 0},
        {u"-2147483648", -2147483647 - 1},
        {u"-2147483649", 0},
        {u"$7FFFFFFF", 2147483647},
        {u"$80000000", 0},
        {u"99999999999999999999999", 0},
        {u"-", 0},
        {u"$", 0},
        {u"0x", 0},
        {u"1.5", 0},
        {u"８０", 0},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(SpinEditValue(row.text), row.value) << Utf8(row.text);
    }
}

// The text is read by the rules of the test above, so "$10" is 16 and "abc" is 0, and the result
// is written in decimal without prefix or plus sign. At both ends of int the value wraps round
// instead of stopping.
TEST(FrontEndRules, SteppingWritesThePlainNumberBack) {
    const struct {
        std::u16string_view text;
        int step;
        std::u16string_view stepped;
    } rows[] = {
        {u"8080", 1, u"8081"},
        {u"8080", -1, u"8079"},
        {u"abc", 1, u"1"},
        {u"abc", -1, u"-1"},
        {u"$10", 1, u"17"},
        {u"+80", -1, u"79"},
        {u"2147483647", 1, u"-2147483648"},
        {u"-2147483648", -1, u"2147483647"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(SteppedSpinEditText(row.text, row.step), row.stepped) << Utf8(row.text);
    }
}

// A separator of its own locale passes; one of another locale does not.
TEST(FrontEndRules, SpinEditTypingTakesDigitsSignsAndTheDecimalSeparator) {
    const struct {
        std::u16string_view text;
        std::u16string_view separator;
        bool typed;
    } rows[] = {
        {u"8080", u".", true}, {u"+-", u".", true},   {u"1.5", u".", true}, {u"1,5", u".", false},
        {u"1,5", u",", true},  {u"1.5", u",", false}, {u"", u".", true},    {u"a", u".", false},
        {u"8a", u".", false},  {u" ", u".", false},   {u"８", u".", false}, {u"٫", u"٫", true},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(MayBeTypedInSpinEdit(row.text, row.separator), row.typed)
            << Utf8(row.text) << " with " << Utf8(row.separator);
    }
}

// Letters, digits, Chinese characters, "/" and ":" get a stop; a message ending in other
// punctuation or a space stays as it is, so no second stop is added.
TEST(FrontEndRules, FullStopFollowsTheLastCharacter) {
    const struct {
        std::u16string_view message;
        std::u16string_view shown;
    } rows[] = {
        {u"Read Timeout", u"Read Timeout."},
        {u"Error 5", u"Error 5."},
        {u"a/", u"a/."},
        {u"a:", u"a:."},
        {u"「發送簡訊」含有字元", u"「發送簡訊」含有字元."},
        {u"資料輸入不完整 !", u"資料輸入不完整 !"},
        {u"(a)", u"(a)"},
        {u"a,", u"a,"},
        {u"a-", u"a-"},
        {u"a ", u"a "},
        {u"Interrupted system call.", u"Interrupted system call."},
        {u"", u""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(WithFullStop(row.message), row.shown) << Utf8(row.message);
    }
}

// Both kinds of slash end a folder name on either platform, and the name is cut at its first dot,
// not its last: "Alpha.Beta.exe" gives "Alpha". The first character keeps its case and the rest
// turn to lower case, beyond ASCII too.
TEST(FrontEndRules, TitleComesFromTheProgramFileName) {
    const struct {
        std::u16string_view path;
        std::u16string_view title;
    } rows[] = {
        {u"/usr/local/bin/httpsms", u"httpsms"},
        {u"/opt/HTTPSMS", u"Httpsms"},
        {u"C:\\Tools\\MYTOOL.EXE", u"Mytool"},
        {u"C:\\Program Files\\httpsms\\HTTPSMS.EXE", u"Httpsms"},
        {u"Alpha.Beta.exe", u"Alpha"},
        {u"hTTP", u"http"},
        {u"/tmp/.hidden", u""},
        {u"C:\\Tools\\ÄÖÜ.exe", u"Äöü"},
        {u"D:\\簡訊HTTP.exe", u"簡訊http"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(ApplicationTitle(row.path), row.title) << Utf8(row.path);
    }
}

// A secret field's failure leaves out the code point, so no character of a password reaches the
// message. A surrogate pair is reported as the one character it stands for, U+1F600.
TEST(FrontEndRules, FieldReadRefusesWhatCodePage950CannotHold) {
    const struct {
        std::u16string_view text;
        bool secret;
        std::u16string_view failure; // empty: the read succeeds
    } rows[] = {
        {u"測試", false, u""},
        {u"€5", false, u""},
        {u"café", false, u"「欄」含有碼頁 950 (Big5) 無法表示的字元 U+00E9"},
        {u"ok😀", false, u"「欄」含有碼頁 950 (Big5) 無法表示的字元 U+1F600"},
        {u"pwé", true, u"「欄」含有碼頁 950 (Big5) 無法表示的字元"},
    };
    for (const auto& row : rows) {
        try {
            const Text bytes = EncodeField(row.text, u"欄", row.secret);
            // Reached only when nothing was thrown, so a row that expects a failure is caught
            // here.
            EXPECT_TRUE(row.failure.empty()) << Utf8(row.text) << ": the read should have failed";
            EXPECT_EQ(DecodeCodePage950(bytes), row.text);
        } catch (const Failure& refused) {
            // The message is held in code page 950 and has to be decoded before comparing. A row
            // that expects success fails here as well, since its expected text is empty.
            EXPECT_EQ(DecodeCodePage950(refused.Message()), row.failure) << Utf8(row.text);
            EXPECT_EQ(refused.Kind(), FailureKind::Input);
        }
    }
}

// The control's lines must be the lines the run would find in the same
// text's bytes, or a line would be read under another line's number.
TEST(FrontEndRules, TextLinesAreTheLinesOfTheBytes) {
    const std::string_view rows[] = {
        "",           "0912", "0912\r\n", "0912\r\n0933", "a\rb",     "a\nb",
        "a\r\n\r\nb", "\r\n", "\n\r",     "a\r\r\nb",     "a\n\nb\n", "  \r\n \r\n",
    };
    for (const std::string_view bytes : rows) {
        // The rows are plain ASCII, so widening byte by byte keeps each position the same in both
        // texts and the two results can be compared directly.
        const std::u16string text(bytes.begin(), bytes.end());
        EXPECT_EQ(FindTextLines(text), FindLines(bytes)) << "row of " << bytes.size() << " bytes";
    }
}

// Whatever the body throws, the entry ends with a status and never with
// std::terminate; only a std::exception has a message to show, and it is
// shown while it is the exception in hand.
TEST(FrontEndRules, ProgramEntryShowsWhatEscapesAndEndsWithStatusOne) {
    const struct {
        const char* name;
        std::function<int()> body;
        int status;
        std::vector<std::string> shown;
    } rows[] = {
        {"a clean end", [] { return 0; }, 0, {}},
        {"the body's own status", [] { return 3; }, 3, {}},
        {"a Failure", []() -> int { throw Failure::Input("bad input"); }, 1, {"bad input"}},
        {"another std::exception",
         []() -> int { throw std::length_error("vector too long"); },
         1,
         {"vector too long"}},
        {"not a std::exception", []() -> int { throw 42; }, 1, {}},
    };
    for (const auto& row : rows) {
        std::vector<std::string> shown;
        const ProgramEntry entry([&shown] {
            try {
                throw;
            } catch (const std::exception& inHand) {
                shown.emplace_back(inHand.what());
            }
        });
        EXPECT_EQ(entry.Run(row.body), row.status) << row.name;
        EXPECT_EQ(shown, row.shown) << row.name;
    }
}
