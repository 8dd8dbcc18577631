/*
 * Runs ParseCookieDate over a table of date texts and compares its result, seconds since 1970 in
 * UTC or nothing, with the value beside each text. Each row becomes a test of its own, so a new
 * shape of date needs only a new row.
 */
#include "sending/http/CookieDate.h"

#include <gtest/gtest.h>
#include <string>

namespace httpsms {
namespace {

struct DateCase {
    // Becomes part of the test's name, so it must be unique in the table and made of letters and
    // digits.
    const char* name;
    std::string text;
    // Empty means the text is refused. No number could say that: -1, for one, is the valid answer
    // for the second before 1970.
    std::optional<std::int64_t> seconds;
};

// GoogleTest finds this by the argument's type and prints the row's name instead of its raw bytes.
void PrintTo(const DateCase& c, std::ostream* out) {
    *out << c.name;
}

class ParseCookieDateTest : public testing::TestWithParam<DateCase> {};

TEST_P(ParseCookieDateTest, ReadsTheDateOrNothing) {
    EXPECT_EQ(ParseCookieDate(GetParam().text), GetParam().seconds);
}

constexpr std::int64_t kNov1994 = 784111777; // 1994-11-06 08:49:37 UTC

// Two-digit years fall on both sides of a pivot: 94 gives 1994, 69 gives 2069. 2000 divides by 400
// and has a 29 February, 1900 does not. Garbage is given its length because a plain literal would
// end at its zero byte.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ParseCookieDateTest,
    testing::Values(DateCase{"Rfc1123", "Sun, 06 Nov 1994 08:49:37 GMT", kNov1994},
                    DateCase{"Rfc850TwoDigitYear", "Sunday, 06-Nov-94 08:49:37 GMT", kNov1994},
                    DateCase{"Asctime", "Sun Nov  6 08:49:37 1994", kNov1994},
                    DateCase{"NoWeekdayNoZone", "6 nov 1994 8:49:37", kNov1994},
                    DateCase{"MonthInCapitalsAndLong", "06 NOVEMBER 1994 08:49:37", kNov1994},
                    DateCase{"Epoch", "Thu, 01 Jan 1970 00:00:00 GMT", 0},
                    DateCase{"JustBeforeEpoch", "Wed, 31 Dec 1969 23:59:59 GMT", -1},
                    DateCase{"EarliestYear", "Mon, 01 Jan 1601 00:00:00 GMT", -11644473600},
                    DateCase{"LatestYear", "Fri, 31 Dec 9999 23:59:59 GMT", 253402300799},
                    DateCase{"TwoDigitYear69Is2069", "01-Jan-69 00:00:00 GMT", 3124224000},
                    DateCase{"LeapDay", "Thu, 29 Feb 2024 12:00:00 GMT", 1709208000},
                    DateCase{"LeapDayOfA400Year", "Tue, 29 Feb 2000 00:00:01 GMT", 951782401},
                    DateCase{"NotALeapYear", "29 Feb 2023 00:00:00", std::nullopt},
                    DateCase{"CenturyIsNoLeapYear", "29 Feb 1900 00:00:00", std::nullopt},
                    DateCase{"DayPastMonthEnd", "31 Apr 2030 00:00:00", std::nullopt},
                    DateCase{"DayZero", "00 Jan 2030 00:00:00", std::nullopt},
                    DateCase{"Hour24", "01 Jan 2030 24:00:00", std::nullopt},
                    DateCase{"Second60", "01 Jan 2030 23:59:60", std::nullopt},
                    DateCase{"YearBefore1601", "01 Jan 1600 00:00:00", std::nullopt},
                    DateCase{"FiveDigitYear", "01 Jan 20300 00:00:00", std::nullopt},
                    DateCase{"NoTime", "Sun, 06 Nov 1994", std::nullopt},
                    DateCase{"NoMonth", "06 1994 08:49:37", std::nullopt},
                    DateCase{"Empty", "", std::nullopt},
                    DateCase{"Garbage", std::string("\xff\x00\x7f::;;--99999999", 16),
                             std::nullopt},
                    DateCase{"OnlyDelimiters", " ,;-/", std::nullopt}),
    [](const auto& testCase) { return testCase.param.name; });

} // namespace
} // namespace httpsms
