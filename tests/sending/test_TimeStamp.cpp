#include "sending/TimeStamp.h"
#include "tests/sending/TempDirectory.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <ostream>
#include <locale.h>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace httpsms {
namespace {

std::tm At(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

const Text kMorning = "\xA4\x57\xA4\xC8";   // 上午
const Text kAfternoon = "\xA4\x55\xA4\xC8"; // 下午

const TimeStampFormat kTwentyFour{"%Y/%m/%d", "%H:%M:%S", "AM", "PM"};
const TimeStampFormat kTwelveBefore{"%Y/%m/%d", "%p %I:%M:%S", kMorning, kAfternoon};
const TimeStampFormat kTwelveAfter{"%m/%d/%Y", "%l:%M:%S %p", "AM", "PM"};

struct StampCase {
    const char* name;
    TimeStampFormat format;
    std::tm time;
    Text expected;
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const StampCase& c, std::ostream* out) { *out << c.name; }

class FormatTimeStampTest : public testing::TestWithParam<StampCase> {};

TEST_P(FormatTimeStampTest, WritesDateAndTimeAsTheFormatsSay) {
    const StampCase& c = GetParam();
    EXPECT_EQ(FormatTimeStamp(c.time, c.format), c.expected);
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
                  "03/05/2026 9:05:09 PM"},
        StampCase{"TwoDigitHourStaysWhole", kTwelveAfter, At(2026, 3, 5, 10, 5, 9),
                  "03/05/2026 10:05:09 AM"},
        StampCase{"MidnightTwelveHourIsDateAlone", kTwelveAfter, At(2026, 3, 5, 0, 0, 0),
                  "03/05/2026"}),
    [](const testing::TestParamInfo<StampCase>& row) { return std::string(row.param.name); });

struct PatternCase {
    const char* pattern;
    Text expected;
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const PatternCase& c, std::ostream* out) { *out << c.pattern; }

class ExpandPatternTest : public testing::TestWithParam<PatternCase> {};

// 2026-03-05 14:07:03, shown through the long time pattern.
TEST_P(ExpandPatternTest, ExpandsConversion) {
    const PatternCase& c = GetParam();
    const TimeStampFormat format{"", c.pattern, "am", "pm"};
    EXPECT_EQ(FormatTimeStamp(At(2026, 3, 5, 14, 7, 3), format), " " + c.expected)
        << "pattern " << c.pattern;
}

INSTANTIATE_TEST_SUITE_P(
    Conversions, ExpandPatternTest,
    testing::Values(PatternCase{"%y|%C|%e|%-d|%_m|%k|%-H", "26|20|5|5| 3|14|14"},
                    PatternCase{"%D|%F|%R", "03/05/26|2026-03-05|14:07"},
                    PatternCase{"%T|%r", "14:07:03|02:07:03 pm"},
                    PatternCase{"%P|%EY|%OH", "pm|2026|14"}, PatternCase{"100%%", "100%"},
                    // A zone never reaches a time stamp.
                    PatternCase{"%H:%M %Z%z", "14:07 "},
                    // Unknown conversions and a lone "%" stay as written.
                    PatternCase{"%Q-%", "%Q-%"},
                    // Code page 950 text around the fields is copied byte for byte.
                    PatternCase{"%H\xAE\xC9%M\xA4\xC0%S\xAC\xED", "14\xAE\xC9"
                                                                  "07\xA4\xC0"
                                                                  "03\xAC\xED"}));

// Sets one environment variable for the life of the object.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) {
            m_old = old;
        }
        setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (m_old) {
            setenv(m_name, m_old->c_str(), 1);
        } else {
            unsetenv(m_name);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    const char* m_name;
    std::optional<std::string> m_old;
};

bool SameFormat(const TimeStampFormat& a, const TimeStampFormat& b) {
    return a.shortDate == b.shortDate && a.longTime == b.longTime &&
           a.morningText == b.morningText && a.afternoonText == b.afternoonText;
}

TEST(TimeStampFormatFromProcessLocale, NeutralLocalesGiveTheYearFirstDefaults) {
    for (const char* name : {"C", "POSIX", "C.UTF-8", "xx_NOWHERE.UTF-8"}) {
        const ScopedEnv locale("LC_ALL", name);
        EXPECT_TRUE(SameFormat(TimeStampFormat::FromProcessLocale(), TimeStampFormat::Neutral()))
            << name;
    }
    EXPECT_EQ(FormatTimeStamp(At(2026, 3, 5, 9, 7, 3), TimeStampFormat::Neutral()),
              "2026/03/05 09:07:03");
}

bool LocaleAvailable() {
    if (locale_t probe = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr))) {
        freelocale(probe);
        return true;
    }
    return false;
}

// Compiles the zh_TW.UTF-8 locale from the system's locale sources (Debian's
// "locales" package) into `directory`, for machines that have not generated
// it. No shell: the arguments go to localedef as they are.
bool CompileTraditionalChineseLocale(const std::filesystem::path& directory) {
    const std::string output = (directory / "zh_TW.UTF-8").string();
    const pid_t child = ::fork();
    if (child == 0) {
        ::execlp("localedef", "localedef", "-i", "zh_TW", "-f", "UTF-8", output.c_str(),
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) <= 1; // 1: compiled, with warnings
}

// A Traditional Chinese UTF-8 locale's texts must arrive as code page 950.
TEST(TimeStampFormatFromProcessLocale, ConvertsRegionalTextsToCodePage950) {
    const ScopedEnv locale("LC_ALL", "zh_TW.UTF-8");
    const TempDirectory compiled("httpsms-locale");
    std::optional<ScopedEnv> localePath;
    if (!LocaleAvailable()) {
        ASSERT_TRUE(CompileTraditionalChineseLocale(compiled.Path()))
            << "localedef could not compile zh_TW.UTF-8 (is the locales package installed?)";
        localePath.emplace("LOCPATH", compiled.Path().c_str());
        ASSERT_TRUE(LocaleAvailable()) << "the compiled zh_TW.UTF-8 locale does not load";
    }
    const TimeStampFormat format = TimeStampFormat::FromProcessLocale();
    EXPECT_EQ(format.shortDate, "%Y\xA6\x7E%m\xA4\xEB%d\xA4\xE9"); // %Y年%m月%d日
    EXPECT_EQ(format.morningText, kMorning);
    EXPECT_EQ(format.afternoonText, kAfternoon);
    EXPECT_EQ(FormatTimeStamp(At(2026, 3, 5, 0, 0, 0), format), "2026\xA6\x7E"
                                                                "03\xA4\xEB"
                                                                "05\xA4\xE9");
}

} // namespace
} // namespace httpsms
