/*
 * Joins a formatted short date and a clock time built digit by digit from the chosen separator,
 * padding and day-half texts.
 */
#include "sending/TimeStamp.h"

namespace httpsms {
namespace {

// Holds for 0 to 99 only: 7 gives "07".
void AppendTwoDigits(Text& out, int value) {
    out += static_cast<char>('0' + value / 10);
    out += static_cast<char>('0' + value % 10);
}

Text FormatLongTime(const std::tm& t, const LongTime& time) {
    int hour = t.tm_hour;
    if (time.twelveHour) {
        // Hours 0 and 12 both read 12, and 13 reads 1.
        hour = hour % 12 == 0 ? 12 : hour % 12;
    }
    Text clock;
    if (hour >= 10 || time.leadingZero) {
        AppendTwoDigits(clock, hour);
    } else {
        clock += static_cast<char>('0' + hour);
    }
    clock += time.separator;
    AppendTwoDigits(clock, t.tm_min);
    clock += time.separator;
    AppendTwoDigits(clock, t.tm_sec);
    // Chosen by the 24-hour value, since hour may already be folded to 1 to 12.
    const Text& dayHalf = t.tm_hour < 12 ? time.morningText : time.afternoonText;
    // An empty text drops the blank as well.
    if (!time.twelveHour || dayHalf.empty()) {
        return clock;
    }
    return time.dayHalfFirst ? dayHalf + ' ' + clock : clock + ' ' + dayHalf;
}

} // namespace

TimeStampFormat TimeStampFormat::Neutral() {
    return {};
}

Text FormatTimeStamp(const std::tm& localTime, const TimeStampFormat& format) {
    Text out = format.date.Format(localTime);
    if (localTime.tm_hour != 0 || localTime.tm_min != 0 || localTime.tm_sec != 0) {
        out += ' ';
        out += FormatLongTime(localTime, format.time);
    }
    return out;
}

} // namespace httpsms
