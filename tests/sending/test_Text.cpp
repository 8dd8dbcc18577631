#include "sending/Text.h"

#include <gtest/gtest.h>
#include <ostream>

namespace httpsms {
namespace {

struct SplitCase {
    const char* name;
    std::string text;
    std::vector<Text> lines;
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const SplitCase& c, std::ostream* out) {
    *out << c.name;
}

class SplitLinesTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitLinesTest, SplitsAtEveryKindOfLineBreak) {
    EXPECT_EQ(SplitLines(GetParam().text), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Breaks, SplitLinesTest,
    testing::Values(SplitCase{"Empty", "", {}}, SplitCase{"NoBreak", "a", {"a"}},
                    SplitCase{"TrailingCrLfOpensNoLine", "a\r\nb\r\n", {"a", "b"}},
                    SplitCase{"LoneCrAndLoneLf", "a\rb\nc", {"a", "b", "c"}},
                    SplitCase{"LfThenCrIsTwoBreaks", "a\n\rb", {"a", "", "b"}},
                    SplitCase{"EmptyLinesInsideStay", "\r\n\r\nx", {"", "", "x"}},
                    SplitCase{"OnlyABreak", "\r\n", {""}},
                    SplitCase{"TrailingLoneCr", "a\r", {"a"}},
                    SplitCase{"CrBeforeCrLf", "a\r\r\nb", {"a", "", "b"}},
                    SplitCase{"CrAfterManyLfs", "1\n2\n3\n4\r5", {"1", "2", "3", "4", "5"}},
                    SplitCase{"LfAfterManyCrs", "1\r2\r3\n\n", {"1", "2", "3", ""}}),
    [](const auto& testCase) { return testCase.param.name; });

// Header values keep every byte but SP and HTAB at their ends: a CR or a
// NUL there is the peer's, not padding.
TEST(TrimBlanksTest, RemovesOnlySpaceAndTabFromTheEnds) {
    EXPECT_EQ(TrimBlanks(" \t a b\t "), "a b");
    EXPECT_EQ(TrimBlanks("\r x \n"), "\r x \n");
    EXPECT_EQ(TrimBlanks(std::string(" \0 ", 3)), std::string("\0", 1));
    EXPECT_EQ(TrimBlanks("\xA1\x40"), "\xA1\x40");
    EXPECT_EQ(TrimBlanks(" \t "), "");
}

TEST(TrimLowBytesTest, RemovesOnlyBytesUpToBlank) {
    EXPECT_EQ(TrimLowBytes(" \t\r\n\x01 12 \x7f\x20"), "12 \x7f");
    EXPECT_EQ(TrimLowBytes(std::string("\0x\0", 3)), "x");
    EXPECT_EQ(TrimLowBytes("\xA1\x40"), "\xA1\x40"); // full-width blank stays
    EXPECT_EQ(TrimLowBytes(" \t "), "");
}

} // namespace
} // namespace httpsms
