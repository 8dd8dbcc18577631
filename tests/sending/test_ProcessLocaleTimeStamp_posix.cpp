// Time stamps in the process's locale, as LC_ALL gives it to a POSIX
// process (the Windows build reads the user's regional settings instead).

#include "sending/TimeStamp.h"
#include "tests/sending/CalendarTime.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDirectory.h"

#include <cctype>
#include <gtest/gtest.h>
#include <locale.h>
#include <optional>
#include <ostream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace httpsms {
namespace {

const Text kMorning = "\xA4\x57\xA4\xC8";   // 上午
const Text kAfternoon = "\xA4\x55\xA4\xC8"; // 下午

bool LocaleAvailable() {
    if (locale_t probe = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr))) {
        freelocale(probe);
        return true;
    }
    return false;
}

// Compiles a locale from the system's locale sources (Debian's "locales"
// package) into `directory`, for machines that have not generated it. No
// shell: the arguments go to localedef as they are.
bool CompileLocale(const std::filesystem::path& directory, const char* name, const char* source,
                   const char* charmap) {
    const std::string output = (directory / name).string();
    const pid_t child = ::fork();
    if (child == 0) {
        ::execlp("localedef", "localedef", "-i", source, "-f", charmap, output.c_str(),
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) <= 1; // 1: compiled, with warnings
}

struct LocaleCase {
    const char* name;   // what LC_ALL is set to
    const char* source; // what localedef compiles it from; nullptr: nothing to compile
    const char* charmap;
    Text afternoon; // at 2026-03-05 13:05:09, a Thursday
    Text morning;   // at 2026-03-05 09:07:03
};

void PrintTo(const LocaleCase& c, std::ostream* out) {
    *out << c.name;
}

class ProcessLocaleTest : public testing::TestWithParam<LocaleCase> {};

// The date as the locale writes it; the time in the long-time shape, with
// only the clock, the leading zero, the separator and the day-half texts
// taken from the locale.
TEST_P(ProcessLocaleTest, StampsInTheLocalesDateAndClock) {
    const LocaleCase& c = GetParam();
    const ScopedEnvironment locale("LC_ALL", c.name);
    const TempDirectory compiled("httpsms-locale");
    std::optional<ScopedEnvironment> localePath;
    if (c.source != nullptr && !LocaleAvailable()) {
        ASSERT_TRUE(CompileLocale(compiled.Path(), c.name, c.source, c.charmap))
            << "localedef could not compile " << c.name << " (is the locales package installed?)";
        localePath.emplace("LOCPATH", compiled.Path().string());
        ASSERT_TRUE(LocaleAvailable()) << "the compiled " << c.name << " locale does not load";
    }
    const TimeStampFormat format = TimeStampFormat::FromProcessLocale();
    EXPECT_EQ(FormatTimeStamp(At(2026, 3, 5, 13, 5, 9), format), c.afternoon);
    EXPECT_EQ(FormatTimeStamp(At(2026, 3, 5, 9, 7, 3), format), c.morning);
}

const Text kChineseDate = "2026\xA6\x7E"
                          "03\xA4\xEB"
                          "05\xA4\xE9";            // 2026年03月05日
const Text kThursday = "\xAC\x50\xB4\xC1\xA5\x7C"; // 星期四

INSTANTIATE_TEST_SUITE_P(
    Locales, ProcessLocaleTest,
    testing::Values(
        // No regional choice at all: the year-first date, a 24-hour clock.
        LocaleCase{"C", nullptr, nullptr, "2026/03/05 13:05:09", "2026/03/05 09:07:03"},
        LocaleCase{"POSIX", nullptr, nullptr, "2026/03/05 13:05:09", "2026/03/05 09:07:03"},
        LocaleCase{"C.UTF-8", nullptr, nullptr, "2026/03/05 13:05:09", "2026/03/05 09:07:03"},
        LocaleCase{"xx_NOWHERE.UTF-8", nullptr, nullptr, "2026/03/05 13:05:09",
                   "2026/03/05 09:07:03"},
        // "%r": the locale's own 12-hour pattern, its text after the time.
        LocaleCase{"en_US.UTF-8", "en_US", "UTF-8", "03/05/2026 01:05:09 PM",
                   "03/05/2026 09:07:03 AM"},
        LocaleCase{"en_GB.UTF-8", "en_GB", "UTF-8", "05/03/26 13:05:09", "05/03/26 09:07:03"},
        LocaleCase{"de_DE.UTF-8", "de_DE", "UTF-8", "05.03.2026 13:05:09", "05.03.2026 09:07:03"},
        // "%H.%M.%S": the locale's separator.
        LocaleCase{"fi_FI.UTF-8", "fi_FI", "UTF-8", "05.03.2026 13.05.09", "05.03.2026 09.07.03"},
        // "%k" without a leading zero; glibc blank-pads the "%e" of its date.
        LocaleCase{"bg_BG.UTF-8", "bg_BG", "UTF-8", " 5.03.2026 13:05:09", " 5.03.2026 9:07:03"},
        // "%H時%M分%S秒": a unit is no separator.
        LocaleCase{"zh_TW.UTF-8", "zh_TW", "UTF-8", kChineseDate + " 13:05:09",
                   kChineseDate + " 09:07:03"},
        LocaleCase{"zh_TW.BIG5", "zh_TW", "BIG5", kChineseDate + " 13:05:09",
                   kChineseDate + " 09:07:03"},
        // "%p %I時%M分%S秒 %Z": the text before the time, no unit, no zone.
        LocaleCase{"zh_HK.UTF-8", "zh_HK", "UTF-8",
                   kChineseDate + " " + kThursday + " " + kAfternoon + " 01:05:09",
                   kChineseDate + " " + kThursday + " " + kMorning + " 09:07:03"},
        // Hangul is not in code page 950: each such character is a "?".
        LocaleCase{"ko_KR.UTF-8", "ko_KR", "UTF-8", "2026? 03? 05? 13:05:09",
                   "2026? 03? 05? 09:07:03"}),
    [](const testing::TestParamInfo<LocaleCase>& row) {
        std::string name = row.param.name;
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c))) {
                c = '_';
            }
        }
        return name;
    });

} // namespace
} // namespace httpsms
