#pragma once
// The local time the windows' tests run at, so their log entries are the
// same bytes on every run and on both platforms.

#include <ctime>

namespace httpsms {

// 2026-12-22 14:05:09.
inline std::tm FixedLocalTime() {
    std::tm fixed{};
    fixed.tm_year = 126;
    fixed.tm_mon = 11;
    fixed.tm_mday = 22;
    fixed.tm_hour = 14;
    fixed.tm_min = 5;
    fixed.tm_sec = 9;
    return fixed;
}

} // namespace httpsms
