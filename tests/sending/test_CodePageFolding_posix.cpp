#include "sending/CodePage.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <vector>

namespace httpsms {
namespace {

// The comparison takes an ASCII text to differ from any text that holds
// another character without asking ICU; that holds only while no character of
// the code page folds to ASCII.
TEST(EqualsIgnoringUnicodeCaseTest, NoCharacterOfTheCodePageFoldsToAscii) {
    std::vector<Text> sequences;
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        sequences.push_back(Text(1, static_cast<char>(lead)));
        for (int trail = 0x40; trail <= 0xFF; ++trail) {
            sequences.push_back(Text{static_cast<char>(lead), static_cast<char>(trail)});
        }
    }
    for (const Text& bytes : sequences) {
        const std::u16string text = DecodeCodePage950(bytes);
        if (text.size() != 1) {
            continue; // not one character
        }
        UChar folded[8] = {};
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length = u_strFoldCase(folded, 8, reinterpret_cast<const UChar*>(text.data()),
                                             1, U_FOLD_CASE_DEFAULT, &status);
        ASSERT_TRUE(U_SUCCESS(status));
        for (int32_t i = 0; i < length; ++i) {
            EXPECT_GE(folded[i], 0x80) << "U+" << std::hex << static_cast<int>(text[0]);
        }
    }
}

} // namespace
} // namespace httpsms
