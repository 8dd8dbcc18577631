#include "sending/TimeStamp.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <string_view>

namespace httpsms {
namespace {

std::tm At(int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_wday = 4;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

struct RegionalCase {
    const char* locale; // LC_ALL, which Wine takes the user's regional settings from
    Text afternoon;     // 2026-03-05 13:05:09
    Text morning;       // 2026-03-05 09:07:03
};

// Wine's regional data, read once when the process starts: each row runs in
// a process of its own (see CMakeLists.txt), and only the row of the
// process's LC_ALL is checked. Where Wine's data and glibc's agree, so do
// the stamps: de-DE's clock; the short dates are Wine's own ("5.3.2026",
// not glibc's "05.03.2026").
const RegionalCase kRegionalCases[] = {
    {"zh_TW.UTF-8", "2026/3/5 \xA4\x55\xA4\xC8 1:05:09", "2026/3/5 \xA4\x57\xA4\xC8 9:07:03"},
    {"en_US.UTF-8", "3/5/2026 1:05:09 PM", "3/5/2026 9:07:03 AM"},
    {"de_DE.UTF-8", "5.3.2026 13:05:09", "5.3.2026 09:07:03"},
};

TEST(RegionalTimeStampTest, StampsInTheUsersDateAndClock) {
    const char* locale = std::getenv("LC_ALL");
    for (const RegionalCase& row : kRegionalCases) {
        if (locale == nullptr || std::string_view(locale) != row.locale) {
            continue;
        }
        const TimeStampFormat format = TimeStampFormat::FromProcessLocale();
        EXPECT_EQ(FormatTimeStamp(At(13, 5, 9), format), row.afternoon);
        EXPECT_EQ(FormatTimeStamp(At(9, 7, 3), format), row.morning);
        return;
    }
    GTEST_SKIP() << "no row for LC_ALL " << (locale != nullptr ? locale : "(unset)");
}

} // namespace
} // namespace httpsms
