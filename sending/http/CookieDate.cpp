/*
 * Turns cookie date text into seconds since 1970 by splitting it at delimiter bytes and offering
 * each token in turn to the time, day, month and year. The first token that fits a field settles
 * it, and tokens that fit none, such as weekday names or "GMT", are passed over. Only when the
 * text is used up are the fields checked for completeness and range, then converted by calendar
 * arithmetic without the platform's time functions.
 */
#include "sending/http/CookieDate.h"

#include "sending/AsciiCase.h"

#include <array>

namespace httpsms {
namespace {

struct DateFields {
    std::optional<int> hour, minute, second, day, month, year;
};

// The colon (0x3A) is left out so that "08:49:37" stays one token, while the hyphen is in, so
// "06-Nov-94" splits into three.
constexpr bool IsDelimiter(unsigned char byte) {
    return byte == 0x09 || (byte >= 0x20 && byte <= 0x2F) || (byte >= 0x3B && byte <= 0x40) ||
           (byte >= 0x5B && byte <= 0x60) || (byte >= 0x7B && byte <= 0x7E);
}

constexpr bool IsDigit(unsigned char byte) {
    return byte >= '0' && byte <= '9';
}

// Reads minDigits to maxDigits digits at the start of `token`; what follows
// must not be a digit.
std::optional<int> TakeNumber(std::string_view& token, std::size_t minDigits,
                              std::size_t maxDigits) {
    std::size_t count = 0;
    int value = 0;
    while (count < token.size() && IsDigit(static_cast<unsigned char>(token[count]))) {
        // One digit too many fails the whole number rather than cutting it: "1994" read with a
        // maximum of 2 is no day 19.
        if (count == maxDigits) {
            return std::nullopt;
        }
        value = value * 10 + (token[count] - '0');
        ++count;
    }
    if (count < minDigits) {
        return std::nullopt;
    }
    token.remove_prefix(count);
    return value;
}

// Works on its own copy of the token and sets the fields only once all three parts are read, so a
// failed try leaves nothing behind.
bool TakeTime(std::string_view token, DateFields& fields) {
    const auto hour = TakeNumber(token, 1, 2);
    if (!hour || token.empty() || token.front() != ':') {
        return false;
    }
    token.remove_prefix(1);
    const auto minute = TakeNumber(token, 1, 2);
    if (!minute || token.empty() || token.front() != ':') {
        return false;
    }
    token.remove_prefix(1);
    const auto second = TakeNumber(token, 1, 2);
    if (!second) {
        return false;
    }
    fields.hour = hour;
    fields.minute = minute;
    fields.second = second;
    return true;
}

std::optional<int> MonthOf(std::string_view token) {
    constexpr std::array<std::string_view, 12> kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                                          "jul", "aug", "sep", "oct", "nov", "dec"};
    // Only the first three letters count, so "November" gives 11 as "Nov" does.
    if (token.size() < 3) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < kMonths.size(); ++i) {
        if (EqualsIgnoringAsciiCase(token.substr(0, 3), kMonths[i])) {
            return static_cast<int>(i) + 1;
        }
    }
    return std::nullopt;
}

// A token fills at most one field, and the order matters: in "06 Nov 94" the day takes 06, so 94
// is left for the year.
void TakeToken(std::string_view token, DateFields& fields) {
    if (!fields.hour && TakeTime(token, fields)) {
        return;
    }
    std::string_view rest = token;
    if (!fields.day) {
        if (const auto day = TakeNumber(rest, 1, 2)) {
            fields.day = day;
            return;
        }
    }
    if (!fields.month) {
        if (const auto month = MonthOf(token)) {
            fields.month = month;
            return;
        }
    }
    rest = token;
    if (!fields.year) {
        if (const auto year = TakeNumber(rest, 2, 4)) {
            fields.year = *year;
        }
    }
}

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before.
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // For 1970-01-01 the era is 4 and dayOfEra 135080: 584388 + 135080 - 719468 = 0.
    return era * 146097 + dayOfEra - 719468;
}

int DaysInMonth(int year, int month) {
    constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

} // namespace

std::optional<std::int64_t> ParseCookieDate(std::string_view text) {
    DateFields fields;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsDelimiter(static_cast<unsigned char>(text[i]))) {
            ++i;
        }
        const std::size_t start = i;
        while (i < text.size() && !IsDelimiter(static_cast<unsigned char>(text[i]))) {
            ++i;
        }
        if (i > start) {
            TakeToken(text.substr(start, i - start), fields);
        }
    }
    if (!fields.hour || !fields.day || !fields.month || !fields.year) {
        return std::nullopt;
    }
    int year = *fields.year;
    // 94 becomes 1994 and 37 becomes 2037; a three-digit year stays as it is and fails the 1601
    // check.
    year += year >= 70 && year <= 99 ? 1900 : (year <= 69 ? 2000 : 0);
    if (year < 1601 || *fields.hour > 23 || *fields.minute > 59 || *fields.second > 59 ||
        *fields.day < 1 || *fields.day > DaysInMonth(year, *fields.month)) {
        return std::nullopt;
    }
    return DaysFromCivil(year, *fields.month, *fields.day) * 86400 + *fields.hour * 3600 +
           *fields.minute * 60 + *fields.second;
}

} // namespace httpsms
