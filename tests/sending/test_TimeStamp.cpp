#include "sending/TimeStamp.h"
#include "tests/sending/CalendarTime.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace httpsms {
namespace {

const Text kMorning = "\xA4\x57\xA4\xC8";   // 上午
const Text kAfternoon = "\xA4\x55\xA4\xC8"; // 下午

const LongTime kTwentyFour{};
const LongTime kTwelveBefore{true, true, ":", kMorning, kAfternoon, true};
const LongTime kTwelveAfter{true, false, ":", "AM", "PM", false};
const LongTime kDotsWithoutTexts{true, false, ".", "", "", false};

struct StampCase {
    const char* name;
    LongTime time;
    std::tm at;
    Text expected;
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const StampCase& c, std::ostream* out) {
    *out << c.name;
}

class FormatTimeStampTest : public testing::TestWithParam<StampCase> {};

TEST_P(FormatTimeStampTest, WritesTheDateThenHourSeparatorMinutesSeparatorSeconds) {
    const StampCase& c = GetParam();
    EXPECT_EQ(FormatTimeStamp(c.at, TimeStampFormat{ShortDate(), c.time}), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Clocks, FormatTimeStampTest,
    testing::Values(
        StampCase{"TwentyFourHour", kTwentyFour, At(2026, 3, 5, 9, 7, 3), "2026/03/05 09:07:03"},
        StampCase{"LateEvening", kTwentyFour, At(2026, 12, 31, 23, 59, 59), "2026/12/31 23:59:59"},
        StampCase{"MidnightIsDateAlone", kTwentyFour, At(2026, 3, 5, 0, 0, 0), "2026/03/05"},
        StampCase{"OneSecondPastMidnight", kTwentyFour, At(2026, 3, 5, 0, 0, 1),
                  "2026/03/05 00:00:01"},
        StampCase{"OneMinutePastMidnight", kTwentyFour, At(2026, 3, 5, 0, 1, 0),
                  "2026/03/05 00:01:00"},
        StampCase{"HourZeroIsTwelveInTheMorning", kTwelveBefore, At(2026, 3, 5, 0, 30, 0),
                  "2026/03/05 " + kMorning + " 12:30:00"},
        StampCase{"LastMorningSecond", kTwelveBefore, At(2026, 3, 5, 11, 59, 59),
                  "2026/03/05 " + kMorning + " 11:59:59"},
        StampCase{"NoonIsAfternoon", kTwelveBefore, At(2026, 3, 5, 12, 0, 0),
                  "2026/03/05 " + kAfternoon + " 12:00:00"},
        StampCase{"AfternoonHour", kTwelveBefore, At(2026, 3, 5, 13, 5, 9),
                  "2026/03/05 " + kAfternoon + " 01:05:09"},
        StampCase{"OneOrTwoDigitHourAfterTime", kTwelveAfter, At(2026, 3, 5, 21, 5, 9),
                  "2026/03/05 9:05:09 PM"},
        StampCase{"TwoDigitHourStaysWhole", kTwelveAfter, At(2026, 3, 5, 10, 5, 9),
                  "2026/03/05 10:05:09 AM"},
        StampCase{"MidnightTwelveHourIsDateAlone", kTwelveAfter, At(2026, 3, 5, 0, 0, 0),
                  "2026/03/05"},
        // An empty day-half text leaves no stray blank.
        StampCase{"OwnSeparatorAndNoTexts", kDotsWithoutTexts, At(2026, 3, 5, 21, 5, 9),
                  "2026/03/05 9.05.09"}),
    [](const testing::TestParamInfo<StampCase>& row) { return std::string(row.param.name); });

} // namespace
} // namespace httpsms
