#pragma once
// Time stamps of the activity log: the regional short date, then, unless the
// time is exactly 00:00:00, one blank and the long time.

#include "sending/Text.h"

#include <ctime>
#include <memory>

namespace httpsms {

// The long time always reads hour, separator, minutes, separator, seconds,
// with the morning or afternoon text before or after it on a 12-hour clock.
// Of a locale's own time format only these choices are taken: whatever else
// it writes (units such as "時", a zone, no seconds at all) never reaches the
// log. Texts in code page 950.
struct LongTime {
    bool twelveHour = false;
    bool leadingZero = true; // "09" rather than "9"
    Text separator = ":";
    Text morningText = "AM";   // hours 0 to 11 on a 12-hour clock
    Text afternoonText = "PM"; // hours 12 to 23
    bool dayHalfFirst = false; // the text, one blank, then the time
};

struct DateLocale;

// The locale's short date, written by the C library in that locale and
// converted to code page 950. A character code page 950 cannot hold becomes
// "?": the date keeps its shape, and a stray "?" in a time stamp is better
// than refusing to log.
class ShortDate {
  public:
    // Year first, "2026/03/05": without regional settings it is the one
    // nobody misreads (the "C" locale's "%m/%d/%y" is read differently by
    // half the world).
    ShortDate();

    Text Format(const std::tm& localTime) const;

  private:
    explicit ShortDate(std::shared_ptr<const DateLocale> locale);
    friend struct TimeStampFormat;

    std::shared_ptr<const DateLocale> m_locale;
};

struct TimeStampFormat {
    ShortDate date;
    LongTime time;

    // The process's LC_TIME locale; Neutral() when it is "C", "POSIX" or
    // unusable.
    static TimeStampFormat FromProcessLocale();
    // "2026/03/05 09:07:03".
    static TimeStampFormat Neutral();
};

Text FormatTimeStamp(const std::tm& localTime, const TimeStampFormat& format);

// The local clock: now, in the process's time zone.
std::tm LocalTimeNow();

} // namespace httpsms
