/*
 * Turns counts and lengths of time into the words that the reports show, keeping no state between
 * calls.
 */
#include "cli/ReportText.h"

#include <cstdio>

namespace httpsms::cli {

std::string Counted(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string FormatDuration(std::chrono::milliseconds length) {
    // Rounded before the unit is chosen, so 59.6 s becomes 60 and reads "1 min 00 s", not "60 s".
    const long long seconds = std::chrono::round<std::chrono::seconds>(length).count();
    char text[48];
    if (seconds < 60) {
        std::snprintf(text, sizeof text, "%lld s", seconds);
    } else if (seconds < 3600) {
        std::snprintf(text, sizeof text, "%lld min %02lld s", seconds / 60, seconds % 60);
    } else {
        // 3725 s leaves 125 s past the hour, hence "1 h 02 min"; the odd seconds are dropped.
        std::snprintf(text, sizeof text, "%lld h %02lld min", seconds / 3600, seconds % 3600 / 60);
    }
    return text;
}

} // namespace httpsms::cli
