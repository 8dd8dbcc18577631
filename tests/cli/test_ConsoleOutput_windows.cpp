#include "cli/ConsoleOutput.h"

#include <gtest/gtest.h>
#include <string>

namespace httpsms::cli {
namespace {

// The relay gets the output in pieces as the pipe gives them; a character
// cut between two pieces must wait for its rest, not become two wrong ones.
TEST(ConsoleOutputTest, WaitsForTheRestOfACharacterCutAtTheEnd) {
    struct Case {
        UINT codePage;
        std::string bytes;
        std::size_t whole;
    };
    const Case cases[] = {
        {CP_UTF8, "", 0},
        {CP_UTF8, "sent 1", 6},
        {CP_UTF8, "\xE4\xB8\xAD", 3},         // 中 whole
        {CP_UTF8, "ab\xE4\xB8", 2},           // 中 without its last byte
        {CP_UTF8, "ab\xE4", 2},               // only its lead byte
        {CP_UTF8, "\xC3\xA9\xF0\x9F\x98", 2}, // é whole, an emoji cut
        {CP_UTF8, "\xF0\x9F\x98\x80", 4},     // the emoji whole
        {950, "\xA4\xA4", 2},                 // 中 in code page 950
        {950, "ok \xA4", 3},                  // its lead byte alone
        {950, "\xA4\xA4\xA4", 2},             // one whole, one cut
        {950, "\xA4\x41", 2},                 // a trail byte in ASCII's range
        {950, "\xA4\x41\x41", 3},             // ... then an ASCII letter
    };
    for (const Case& row : cases) {
        EXPECT_EQ(WholeCharacters(row.codePage, row.bytes), row.whole)
            << "code page " << row.codePage << ", " << row.bytes.size() << " bytes";
    }
}

} // namespace
} // namespace httpsms::cli
