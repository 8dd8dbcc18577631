#include "sending/LineSpans.h"

#include <gtest/gtest.h>
#include <string>

namespace httpsms {

void PrintTo(const LineSpan& span, std::ostream* out) {
    *out << "{" << span.offset << ", " << span.length << "}";
}

namespace {

struct BreakKind {
    const char* name;
    const char* bytes;
    // The empty lines that stand between the line before the break and the
    // line after it.
    std::size_t emptyLinesInside;
};

// Every kind of break at every place of a text, the very start and the very
// end included: a CR LF pair is one break, a lone CR or LF ends a line.
TEST(FindLinesTest, BreaksAtEveryPlace) {
    const BreakKind kinds[] = {{"CR LF", "\r\n", 0},
                               {"CR", "\r", 0},
                               {"LF", "\n", 0},
                               {"LF CR", "\n\r", 1},
                               {"CR CR LF", "\r\r\n", 1}};
    // Texts that end at an edge and texts that end past it.
    for (const std::size_t length : {std::size_t{128}, std::size_t{136}}) {
        for (const BreakKind& kind : kinds) {
            const std::string breakBytes = kind.bytes;
            for (std::size_t before = 0; before + breakBytes.size() <= length; ++before) {
                const std::size_t after = length - before - breakBytes.size();
                const std::string text =
                    std::string(before, 'a') + breakBytes + std::string(after, 'b');
                SCOPED_TRACE(testing::Message()
                             << kind.name << " after " << before << " of " << length << " bytes");
                std::vector<LineSpan> expected{{0, before}};
                for (std::size_t i = 0; i < kind.emptyLinesInside; ++i) {
                    expected.push_back({before + 1 + i, 0});
                }
                if (after > 0) {
                    expected.push_back({before + breakBytes.size(), after});
                }
                EXPECT_EQ(FindLines(text), expected);
            }
        }
    }
}

// Texts of nothing but breaks, and pairs that follow one another.
TEST(FindLinesTest, RunsOfBreaks) {
    std::vector<LineSpan> expected;
    std::string text = "x";
    expected.push_back({0, 1});
    for (std::size_t i = 0; i < 100; ++i) {
        text += "\r\n";
        expected.push_back({text.size(), 0});
    }
    expected.pop_back(); // the last break opens no line
    EXPECT_EQ(FindLines(text), expected);

    EXPECT_EQ(FindLines(std::string(130, '\n')).size(), 130u);
    EXPECT_EQ(FindLines(std::string(130, '\r')).size(), 130u);
}

// A long line and then lines far thicker than at the front: every one is
// found, where it lies.
TEST(FindLinesTest, LinesThickerThanAtTheFront) {
    const std::size_t longLine = 100 * 1024;
    std::string text(longLine, 'a');
    for (int i = 0; i < 100000; ++i) {
        text += "\r\nb";
    }
    const std::vector<LineSpan> lines = FindLines(text);
    ASSERT_EQ(lines.size(), 100001u);
    EXPECT_EQ(lines.front(), (LineSpan{0, longLine}));
    EXPECT_EQ(lines[1], (LineSpan{longLine + 2, 1}));
    EXPECT_EQ(lines.back(), (LineSpan{text.size() - 1, 1}));
}

} // namespace
} // namespace httpsms
