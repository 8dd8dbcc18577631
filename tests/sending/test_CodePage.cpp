/*
 * Checks the conversions between UTF-16 and code page 950 or a named character set, and the
 * comparison of code page 950 texts without regard to case. The functions differ in how they treat
 * what they cannot convert, and the tests pin this down: strict encoding reports the first such
 * character, the replacing kind writes a question mark, decoding code page 950 gives U+FFFD, and
 * decoding a named set gives no text. Small tables of named rows drive the edge cases. The last
 * test goes through a full table of double-byte codes in both directions.
 */
#include "sending/CodePage.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <iterator>

namespace httpsms {
namespace {

// "HTTP 手機簡訊" in both encodings.
const std::u16string kCaptionText = u"HTTP \u624B\u6A5F\u7C21\u8A0A";
// The last character is the pair B0 54, whose second byte is an ASCII "T": a trail byte can look
// like a letter, so the bytes have to be read in pairs.
const Text kCaptionBytes = "HTTP \xa4\xe2\xbe\xf7\xc2\xb2\xb0T";

TEST(CodePage950Test, RoundTripsTraditionalChinese) {
    const EncodeCodePage950Result encoded = EncodeCodePage950(kCaptionText);
    EXPECT_FALSE(encoded.unrepresentable.has_value());
    EXPECT_EQ(encoded.bytes, kCaptionBytes);
    EXPECT_EQ(DecodeCodePage950(kCaptionBytes), kCaptionText);
}

TEST(CodePage950Test, AsciiPassesUnchanged) {
    // Holds all 128 units from U+0000 to U+007F, so the NUL at its start also shows that the
    // length is used and not a terminator.
    const std::u16string allAscii = [] {
        std::u16string text;
        for (char16_t unit = 0; unit < 0x80; ++unit) {
            text.push_back(unit);
        }
        return text;
    }();
    const EncodeCodePage950Result encoded = EncodeCodePage950(allAscii);
    // One byte for each unit; a conversion that stopped at the NUL would give none.
    ASSERT_EQ(encoded.bytes.size(), 0x80u);
    EXPECT_EQ(DecodeCodePage950(encoded.bytes), allAscii);
    // Empty input is no error in either direction.
    EXPECT_EQ(EncodeCodePage950(u"").bytes, "");
    EXPECT_EQ(DecodeCodePage950(""), u"");
}

struct UnrepresentableCase {
    const char* name;
    std::u16string text;
    // A whole code point, so an emoji is reported as U+1F600 and not as half of its surrogate
    // pair. A lone surrogate is reported as its own value.
    char32_t first;
};

// GoogleTest finds this by the argument's type and prints the row's name in place of its raw
// bytes.
void PrintTo(const UnrepresentableCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class UnrepresentableTest : public testing::TestWithParam<UnrepresentableCase> {};

TEST_P(UnrepresentableTest, ReportsTheFirstCharacterInsteadOfAQuestionMark) {
    const EncodeCodePage950Result encoded = EncodeCodePage950(GetParam().text);
    // Has to stop the test when nothing was reported, as the next line reads the value.
    ASSERT_TRUE(encoded.unrepresentable.has_value());
    EXPECT_EQ(static_cast<std::uint32_t>(*encoded.unrepresentable),
              static_cast<std::uint32_t>(GetParam().first));
}

INSTANTIATE_TEST_SUITE_P(
    Characters, UnrepresentableTest,
    testing::Values(UnrepresentableCase{"Emoji", u"ok \U0001F600", U'\U0001F600'},
                    UnrepresentableCase{"CjkExtensionB", u"\u4E2D\U00020000", U'\U00020000'},
                    UnrepresentableCase{"LatinWithAccent", u"caf\u00E9", U'\u00E9'},
                    UnrepresentableCase{"FirstOfTwoIsReported", u"\u00E9\U0001F600", U'\u00E9'},
                    UnrepresentableCase{"LoneLeadSurrogate",
                                        std::u16string(u"a") + char16_t(0xD83D) + u"b",
                                        char32_t(0xD83D)},
                    UnrepresentableCase{"LoneLeadSurrogateAtEnd",
                                        std::u16string(u"a") + char16_t(0xD83D), char32_t(0xD83D)},
                    UnrepresentableCase{"LoneTrailSurrogateAtEnd",
                                        std::u16string(u"a") + char16_t(0xDE00), char32_t(0xDE00)}),
    [](const auto& testCase) { return testCase.param.name; });

// A locale's texts keep their shape: one "?" for each character, whether it
// takes one UTF-16 unit or two, and the encoding stays exact after it.
TEST(CodePage950Test, ReplacingWritesOneQuestionMarkEachCharacter) {
    // The emoji takes two units but gives one "?", and the Chinese character after it still
    // becomes its two bytes A4 A4.
    EXPECT_EQ(EncodeCodePage950Replacing(u"caf\u00E9 \U0001F600\u4E2D"), "caf? ?\xa4\xa4");
    EXPECT_EQ(EncodeCodePage950Replacing(kCaptionText), kCaptionBytes);
    // The strict encoding on the same thread still refuses afterwards.
    EXPECT_TRUE(EncodeCodePage950(u"caf\u00E9").unrepresentable.has_value());
}

// Decoding a named set gives nothing both for invalid bytes and for an unknown name;
// IsKnownCharacterSet tells the two apart.
TEST(CodePage950Test, DecodesOtherCharacterSetsStrictly) {
    EXPECT_EQ(DecodeCharacterSet("UTF-8", "\xe4\xb8\xad:"), u"\u4E2D:");
    EXPECT_EQ(DecodeCharacterSet("BIG5", "\xa4\xa4:"), u"\u4E2D:");
    EXPECT_EQ(DecodeCharacterSet("ANSI_X3.4-1968", "%H:%M"), u"%H:%M");
    // These are the first two of the three bytes of U+4E2D: a character cut short at the end is
    // refused, not dropped.
    EXPECT_FALSE(DecodeCharacterSet("UTF-8", "\xe4\xb8").has_value());
    EXPECT_FALSE(DecodeCharacterSet("no-such-set", "abc").has_value());
    EXPECT_FALSE(IsKnownCharacterSet("no-such-set"));
    EXPECT_TRUE(IsKnownCharacterSet("ISO-8859-1"));

    // A refusal can say where: what came before the first invalid byte.
    std::u16string before;
    // The hyphen ends the hex escape; without it the letters "ef" would be read as more digits of
    // \xff.
    EXPECT_FALSE(DecodeCharacterSet("UTF-8", "ab\ncd\xff-ef", before));
    EXPECT_EQ(before, u"ab\ncd");
}

TEST(CodePage950Test, EncodesOtherCharacterSetsWithAQuestionMarkEachMissingCharacter) {
    // UTF-8 can hold both characters, so no question mark appears.
    EXPECT_EQ(EncodeCharacterSetReplacing("UTF-8", u"\u4E2D\U0001F600"),
              "\xe4\xb8\xad\xf0\x9f\x98\x80");
    // The accented letter exists in this set as the byte E9, so just the emoji and the Chinese
    // character are replaced, by one "?" each.
    EXPECT_EQ(EncodeCharacterSetReplacing("ISO-8859-1", u"caf\u00E9 \U0001F600\u4E2D"),
              "caf\xe9 ??");
    // With no set to encode to there is no text to give back, so this throws, unlike decoding,
    // which returns nothing.
    EXPECT_THROW(EncodeCharacterSetReplacing("no-such-set", u"abc"), Failure);
}

struct DecodeCase {
    const char* name;
    Text bytes;
    std::u16string text;
};

void PrintTo(const DecodeCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class DecodeInvalidTest : public testing::TestWithParam<DecodeCase> {};

// Decoding code page 950 has no failure result, so bad bytes must show up in the text itself.
TEST_P(DecodeInvalidTest, InvalidBytesBecomeReplacementCharacters) {
    EXPECT_EQ(DecodeCodePage950(GetParam().bytes), GetParam().text);
}

// In the last row, A4 A4 is one character, the third A4 finds a line feed where its trail byte
// should be and becomes U+FFFD alone, and the pair after the line feed is read correctly again.
INSTANTIATE_TEST_SUITE_P(
    Bytes, DecodeInvalidTest,
    testing::Values(DecodeCase{"LeadByteAtEnd", "ab\xa4", u"ab\uFFFD"},
                    // The line feed is not a trail byte: it stays a character of its own.
                    DecodeCase{"LeadByteBeforeLineFeed", "\xa4\n", u"\uFFFD\n"},
                    DecodeCase{"ValidAroundInvalid", "\xa4\xa4\xa4\n\xa4\xa4",
                               u"\u4E2D\uFFFD\n\u4E2D"}),
    [](const auto& testCase) { return testCase.param.name; });

struct CaseCompareCase {
    const char* name;
    Text left;
    Text right;
    bool equal;
};

void PrintTo(const CaseCompareCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class EqualsIgnoringUnicodeCaseTest : public testing::TestWithParam<CaseCompareCase> {};

// Compares both ways round, so the result cannot depend on which side is longer or holds the
// capital.
TEST_P(EqualsIgnoringUnicodeCaseTest, ComparesAsLettersWithoutCase) {
    EXPECT_EQ(EqualsIgnoringUnicodeCase(GetParam().left, GetParam().right), GetParam().equal);
    EXPECT_EQ(EqualsIgnoringUnicodeCase(GetParam().right, GetParam().left), GetParam().equal);
}

// Case belongs to whole characters, not bytes: A3 55 and A3 6D are one Greek letter in two cases,
// though their trail bytes are the ASCII letters "U" and "m". Bytes that decode to nothing are
// compared as they are, while the ASCII letters beside them still ignore case, so "A" and "a"
// before the same stray A4 are equal.
INSTANTIATE_TEST_SUITE_P(
    Texts, EqualsIgnoringUnicodeCaseTest,
    testing::Values(
        CaseCompareCase{"BothEmpty", "", "", true},
        CaseCompareCase{"EmptyAndBlank", "", " ", false},
        CaseCompareCase{"AsciiLetters", "A1zZ", "a1Zz", true},
        CaseCompareCase{"AsciiPunctuationIsNotFolded", "[", "{", false},
        CaseCompareCase{"AsciiPrefixIsNotEqual", "ab", "abc", false},
        CaseCompareCase{"BlanksCount", "0", "0 ", false},
        CaseCompareCase{"Digits", "1", "01", false},
        // Ａ / ａ, full-width Latin letters.
        CaseCompareCase{"FullWidthLatin", "\xa2\xcf", "\xa2\xe9", true},
        CaseCompareCase{"FullWidthIsNotAscii", "\xa2\xcf", "a", false},
        // Σ / σ.
        CaseCompareCase{"Greek", "x\xa3U", "X\xa3m", true},
        // Ω / ω.
        CaseCompareCase{"GreekOmega", "\xa3[", "\xa3s", true},
        // Where other Big5 tables put Д and д, code page 950 has
        // user-defined characters (U+F75E, U+F779), which have no case.
        CaseCompareCase{"CyrillicOfOtherBig5TablesIsPrivateUse", "\xc7\xb1", "\xc7\xcc", false},
        // Ｚ / ｚ: the lower case sits in another lead byte's row.
        CaseCompareCase{"FullWidthLatinAcrossRows", "\xa2\xe8", "\xa3\x43", true},
        // Ω / U+F75E.
        CaseCompareCase{"GreekIsNotPrivateUse", "\xa3[", "\xc7\xb1", false},
        CaseCompareCase{"ChineseIdentical", "\xa4\xa4\xa4\xe5", "\xa4\xa4\xa4\xe5", true},
        CaseCompareCase{"ChineseDifferent", "\xa4\xa4", "\xa4\xe5", false},
        CaseCompareCase{"AsciiThenChineseLongerSide", "ab", "ab\xa4\xa4", false},
        // Both would decode to U+FFFD; the bytes differ all the same.
        CaseCompareCase{"DifferentInvalidBytes", "\xa4", "\xa5", false},
        CaseCompareCase{"SameInvalidBytes", "A\xa4", "a\xa4", true},
        CaseCompareCase{"InvalidAgainstReplacementOfOther", "x\xa4", "X\xa5", false}),
    [](const auto& testCase) { return testCase.param.name; });

struct DoubleByteCode {
    std::uint16_t code;
    std::uint16_t character; // U+FFFD: not a character of the code page
    // Can differ from code, since two codes may decode to one character and just one of them can
    // be the way back.
    std::uint16_t back;      // the code the character encodes back to
};

// Made once from ICU's "windows-950" table on Linux (data/make-cp950-table);
// the system's table on Windows must agree with it code for code.
constexpr DoubleByteCode kDoubleByteCodes[] = {
#include "tests/sending/data/cp950-double-byte.inc"
};

TEST(CodePage950TableTest, EveryDoubleByteCodeDecodesAndEncodesBackAsTheTableSays) {
    // The product is 19782 rows; a shortened table would otherwise pass with fewer checks.
    ASSERT_EQ(std::size(kDoubleByteCodes), 126u * 157u);
    int characters = 0;
    for (const DoubleByteCode& row : kDoubleByteCodes) {
        // The high byte is the lead byte and goes first: 0xA4E5 becomes A4 E5.
        const Text bytes{static_cast<char>(row.code >> 8), static_cast<char>(row.code & 0xFF)};
        const std::u16string text = DecodeCodePage950(bytes);
        // A code without a character must give a single U+FFFD for the pair, not one for each
        // byte.
        ASSERT_EQ(text, std::u16string(1, static_cast<char16_t>(row.character)))
            << std::hex << "code " << row.code;
        // U+FFFD only marks a missing character here, so there is nothing to encode back.
        if (row.character == 0xFFFD) {
            continue;
        }
        ++characters;
        const EncodeCodePage950Result encoded = EncodeCodePage950(text);
        ASSERT_FALSE(encoded.unrepresentable.has_value()) << std::hex << "code " << row.code;
        ASSERT_EQ(encoded.bytes,
                  (Text{static_cast<char>(row.back >> 8), static_cast<char>(row.back & 0xFF)}))
            << std::hex << "code " << row.code;
    }
    // Leaves 62 of the 19782 codes without a character. Rows wrongly marked U+FFFD would skip the
    // encoding checks, and this count shows it.
    EXPECT_EQ(characters, 19720);
}

} // namespace
} // namespace httpsms
