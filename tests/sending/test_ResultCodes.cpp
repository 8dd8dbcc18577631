#include "sending/ResultCodes.h"
#include "tests/sending/PlatformFiles.h"
#include "tests/support/TempDirectory.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace httpsms {
namespace {

void WriteTable(const TempDirectory& directory, const std::string& content) {
    WriteFileBytes(directory.Path() / "ErrCode.txt", content);
}

std::vector<Text> LinesOf(const ResultCodes& codes) {
    std::vector<Text> lines;
    for (std::size_t i = 0; i < codes.LineCount(); ++i) {
        lines.emplace_back(codes.Line(i));
    }
    return lines;
}

ResultCodes LoadedFrom(const std::string& content) {
    const TempDirectory directory;
    WriteTable(directory, content);
    ResultCodes codes;
    codes.LoadResultCodes(directory.Path());
    return codes;
}

struct ExtractCase {
    const char* name;
    std::string reply;
    Text code;
};

void PrintTo(const ExtractCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class ExtractReplyCodeTest : public testing::TestWithParam<ExtractCase> {};

TEST_P(ExtractReplyCodeTest, TakesThePartBeforeTheFirstColon) {
    EXPECT_EQ(ExtractReplyCode(GetParam().reply), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, ExtractReplyCodeTest,
    testing::Values(
        ExtractCase{"Plain", "0:ok", "0"}, ExtractCase{"FirstColonWins", "a:b:c", "a"},
        ExtractCase{"BlanksAroundCode", " 12 :x", "12"}, ExtractCase{"LeadingCrLf", "\r\n7:x", "7"},
        ExtractCase{"NulAndTabTrimmed", std::string("\0\t5\x01:x", 5), "5"},
        ExtractCase{"DelStays",
                    "\x7f"
                    "5\x7f:x",
                    "\x7f"
                    "5\x7f"},
        // A full-width blank is a character, not a low byte.
        ExtractCase{"FullWidthBlankStays", "\xa1@5\xa1@:x", "\xa1@5\xa1@"},
        ExtractCase{"InnerBlankStays", " 1 2 :x", "1 2"}, ExtractCase{"ColonFirst", ":x", ""},
        ExtractCase{"OnlyBlanksBeforeColon", "  \r\n:x", ""},
        ExtractCase{"NoColonKeepsBlanks", " 12 ", " 12 "},
        ExtractCase{"NoColonKeepsLineBreak", "12\r\n", "12\r\n"}, ExtractCase{"Empty", "", ""}),
    [](const auto& testCase) { return testCase.param.name; });

struct LookupCase {
    const char* name;
    std::string file;
    Text code;
    Text text;
};

void PrintTo(const LookupCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class FindResultTextTest : public testing::TestWithParam<LookupCase> {};

TEST_P(FindResultTextTest, AnswersFromTheFirstMatchingLine) {
    EXPECT_EQ(LoadedFrom(GetParam().file).FindResultText(GetParam().code), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, FindResultTextTest,
    testing::Values(LookupCase{"Plain", "0=sent\r\n1=failed\r\n", "1", "failed"},
                    LookupCase{"NoMatchIsEmpty", "0=sent\r\n", "2", ""},
                    LookupCase{"LetterCaseIgnored", "A1=x\r\n", "a1", "x"},
                    LookupCase{"ComparedAsTextNotNumber", "1=x\r\n", "01", ""},
                    LookupCase{"BlankBelongsToCode", "0 = sent\r\n", "0", ""},
                    LookupCase{"BlankBelongsToText", "0= sent\r\n", "0", " sent"},
                    LookupCase{"FurtherEqualsInText", "5=a=b\r\n", "5", "a=b"},
                    LookupCase{"EmptyText", "5=\r\n5=late\r\n", "5", ""},
                    LookupCase{"FirstOfTwoWins", "1=a\r\n1=b\r\n", "1", "a"},
                    LookupCase{"EmptyCodeMatchesLeadingEquals", "a=1\r\n=x\r\n=y\r\n", "", "x"},
                    LookupCase{"EmptyCodeWithoutLeadingEquals", "a=1\r\n\r\nb\r\n", "", ""},
                    LookupCase{"LineWithoutEqualsNeverMatches", "abc\r\n", "abc", ""},
                    LookupCase{"CodeWithEqualsNeverMatches", "a=b=c\r\n", "a=b", ""},
                    LookupCase{"LfEnds", "1=a\n2=b\n", "2", "b"},
                    LookupCase{"CrEnds", "1=a\r2=b\r", "2", "b"},
                    LookupCase{"MixedEnds", "1=a\n\r2=b\r\n3=c\r4=d", "4", "d"},
                    LookupCase{"LastLineWithoutBreak", "1=a\r\n2=b", "2", "b"},
                    LookupCase{"BytesAfterNulIgnored",
                               std::string("1=a\r\n\0"
                                           "2=b\r\n",
                                           11),
                               "2", ""},
                    LookupCase{"NulCutsLine", std::string("1=ab\0c", 6), "1", "ab"},
                    LookupCase{"Utf8MarkBelongsToCode",
                               "\xef\xbb\xbf"
                               "0=sent\r\n",
                               "0", ""},
                    LookupCase{"Utf8MarkMatchedWhole",
                               "\xef\xbb\xbf"
                               "0=sent\r\n",
                               "\xef\xbb\xbf"
                               "0",
                               "sent"},
                    // 傳送成功 as the text; Ａ (full-width) matches ａ.
                    LookupCase{"Big5TextAndFullWidthCode",
                               "\xa2\xcf=\xb6\xc7\xb0"
                               "e\xa6\xa8\xa5\\\r\n",
                               "\xa2\xe9",
                               "\xb6\xc7\xb0"
                               "e\xa6\xa8\xa5\\"},
                    LookupCase{"InvalidBytesCompareExactly", "\xa4=x\r\n\xa5=y\r\n", "\xa5", "y"}),
    [](const auto& testCase) { return testCase.param.name; });

TEST(ResultCodesTest, StartsWithMemo1WhichIsNoEntry) {
    const ResultCodes codes;
    EXPECT_EQ(LinesOf(codes), std::vector<Text>{"Memo1"});
    EXPECT_THROW(codes.Line(1), std::out_of_range);
    EXPECT_EQ(codes.FindResultText("Memo1"), "");
    EXPECT_EQ(codes.FindResultText(""), "");
}

TEST(ResultCodesTest, LoadKeepsEveryLineAsWritten) {
    const std::string longText(5000, 'x');
    const ResultCodes codes = LoadedFrom("\r\nplain\r\n9=" + longText + "\r\n");
    EXPECT_EQ(LinesOf(codes), (std::vector<Text>{"", "plain", "9=" + longText}));
    EXPECT_EQ(codes.FindResultText("9"), longText);
}

// A short table's text lives inside the object itself, so a copy or a move
// that still pointed into its source would read bytes that are gone.
TEST(ResultCodesTest, CopiesAndMovesAnswerOnTheirOwn) {
    std::optional<ResultCodes> source = LoadedFrom("1=a\r\n2=b");
    const ResultCodes copy = *source;
    ResultCodes copyAssigned;
    copyAssigned = *source;
    const ResultCodes moved = std::move(*source);
    source.reset();
    ResultCodes moveAssigned;
    moveAssigned = LoadedFrom("1=a\r\n2=b");
    const ResultCodes* const tables[] = {&copy, &copyAssigned, &moved, &moveAssigned};
    for (const ResultCodes* codes : tables) {
        EXPECT_EQ(LinesOf(*codes), (std::vector<Text>{"1=a", "2=b"}));
        EXPECT_EQ(codes->FindResultText("2"), "b");
    }
}

TEST(ResultCodesTest, EmptyFileGivesNoEntriesAndNoFailure) {
    EXPECT_EQ(LoadedFrom("").LineCount(), 0u);
}

TEST(ResultCodesTest, LoadReadsTheFileOnlyOnce) {
    const TempDirectory directory;
    WriteTable(directory, "1=a\r\n");
    ResultCodes codes;
    codes.LoadResultCodes(directory.Path());
    WriteTable(directory, "1=b\r\n");
    EXPECT_EQ(codes.FindResultText("1"), "a");
}

TEST(ResultCodesTest, LargeFileLoadsWhole) {
    std::string content;
    for (int i = 0; i < 200000; ++i) {
        content += std::to_string(i) + "=text of code " + std::to_string(i) + "\r\n";
    }
    const ResultCodes codes = LoadedFrom(content);
    EXPECT_EQ(codes.LineCount(), 200000u);
    EXPECT_EQ(codes.FindResultText("199999"), "text of code 199999");
}

void ExpectCannotOpen(const std::filesystem::path& directory) {
    ResultCodes codes;
    try {
        codes.LoadResultCodes(directory);
        ADD_FAILURE() << "the load did not fail";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.Message(), "Cannot open file ErrCode.txt");
    }
    EXPECT_EQ(LinesOf(codes), std::vector<Text>{"Memo1"});
}

TEST(ResultCodesLoadFailureTest, MissingFile) {
    const TempDirectory directory;
    ExpectCannotOpen(directory.Path());
}

TEST(ResultCodesLoadFailureTest, DirectoryInPlaceOfFile) {
    const TempDirectory directory;
    std::filesystem::create_directory(directory.Path() / "ErrCode.txt");
    ExpectCannotOpen(directory.Path());
}

TEST(ResultCodesLoadFailureTest, FileLockedByAWriter) {
    const TempDirectory directory;
    WriteTable(directory, "1=a\r\n");
    {
        const std::shared_ptr<void> writer = HoldForWriting(directory.Path() / "ErrCode.txt");
        ASSERT_TRUE(writer);
        ExpectCannotOpen(directory.Path());
    }

    ResultCodes codes;
    codes.LoadResultCodes(directory.Path());
    EXPECT_EQ(codes.FindResultText("1"), "a");
}

TEST(ResultCodesLoadFailureTest, FileWithoutReadPermission) {
    const TempDirectory directory;
    WriteTable(directory, "1=a\r\n");
    if (!MakeUnreadable(directory.Path() / "ErrCode.txt")) {
        GTEST_SKIP() << "this user (root) or platform reads every file";
    }
    ExpectCannotOpen(directory.Path());
}

TEST(ResultCodesLoadFailureTest, FailureAfterLoadKeepsTheLoadedTable) {
    const TempDirectory loaded;
    WriteTable(loaded, "1=a\r\n");
    ResultCodes codes;
    codes.LoadResultCodes(loaded.Path());
    const TempDirectory empty;
    EXPECT_THROW(codes.LoadResultCodes(empty.Path()), Failure);
    EXPECT_EQ(codes.FindResultText("1"), "a");
}

} // namespace
} // namespace httpsms
