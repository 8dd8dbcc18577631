#pragma once
// Time stamps of the activity log: the regional short date, then, unless the
// time is exactly 00:00:00, one blank and the regional long time.

#include "sending/Text.h"

#include <ctime>

namespace httpsms {

// strftime-like patterns and the morning/afternoon texts, all code page 950.
// Kept as data so that tests can set a 12-hour or a 24-hour clock.
struct TimeStampFormat {
    Text shortDate;     // e.g. "%Y/%m/%d"
    Text longTime;      // e.g. "%H:%M:%S" or "%p %I:%M:%S"
    Text morningText;   // what %p gives for hours 0 to 11
    Text afternoonText; // what %p gives for hours 12 to 23

    // The formats of the process's LC_TIME locale, converted to code page 950.
    // Falls back to Neutral() when LC_TIME is "C"/"POSIX" or unusable.
    static TimeStampFormat FromProcessLocale();
    // "%Y/%m/%d", "%H:%M:%S", "AM", "PM".
    static TimeStampFormat Neutral();
};

Text FormatTimeStamp(const std::tm& localTime, const TimeStampFormat& format);

} // namespace httpsms
