// The command line's pieces that need no process: each a table of cases.

#include "cli/Interrupt.h"
#include "cli/PreSendCheck.h"

#include <chrono>
#include <gtest/gtest.h>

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

} // namespace
} // namespace httpsms::cli
