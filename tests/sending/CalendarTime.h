#pragma once
// A calendar time for the time-stamp tests, with its weekday and day of the
// year filled in as the C library would, on every platform.

#include <chrono>
#include <ctime>

namespace httpsms {

inline std::tm At(int year, int month, int day, int hour, int minute, int second) {
    namespace chrono = std::chrono;
    const chrono::year_month_day date{chrono::year(year),
                                      chrono::month(static_cast<unsigned>(month)),
                                      chrono::day(static_cast<unsigned>(day))};
    const chrono::sys_days days(date);
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_wday = static_cast<int>(chrono::weekday(days).c_encoding());
    t.tm_yday =
        static_cast<int>((days - chrono::sys_days(date.year() / chrono::January / 1)).count());
    return t;
}

} // namespace httpsms
