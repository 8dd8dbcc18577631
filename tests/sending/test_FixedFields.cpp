#include "sending/FixedFields.h"

#include <gtest/gtest.h>
#include <vector>

namespace httpsms {
namespace {

// Read line by line, the recipients give the lines the whole text splits
// into, blank ones included; past the end a line is empty.
TEST(FixedFieldsTest, RecipientLinesAreThoseOfTheWholeText) {
    for (const Text& recipients :
         {Text(), Text("0911"), Text("0911\r\n"), Text("\r\n"), Text("1\r\n\r\n \r\n2"),
          Text("1\n2\r3\r\n"), Text("1\r\n\r\n")}) {
        SCOPED_TRACE(recipients);
        FixedFields fields({.recipients = recipients});
        std::vector<Text> lines;
        for (std::size_t i = 0; i < fields.RecipientLineCount(); ++i) {
            lines.push_back(fields.RecipientLine(i));
        }
        EXPECT_EQ(lines, SplitLines(recipients));
        EXPECT_EQ(fields.RecipientLine(lines.size()), "");
        EXPECT_EQ(fields.RecipientsText(), recipients);
    }
}

// Without a text of each line's own, every line gets the one message.
TEST(FixedFieldsTest, EveryLineGetsTheMessage) {
    FixedFields one({.recipients = "1\r\n2", .message = "same"});
    EXPECT_EQ(one.MessageTextFor(0), "same");
    EXPECT_EQ(one.MessageTextFor(1), "same");
}

} // namespace
} // namespace httpsms
