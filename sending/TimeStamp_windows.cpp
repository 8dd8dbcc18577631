/*
 * Reads the user's regional date and time choices from Windows into a TimeStampFormat, writes the
 * short date and reads the local clock. FromProcessLocale fetches the time pattern and the two
 * day-half texts, CollectFields cuts the pattern into fields, and LongTimeOf keeps just the
 * choices a LongTime can hold. The date takes another path: only the locale's name is stored, and
 * Windows is asked again at each Format call. Where the settings cannot be read, the year-first
 * form takes over.
 */
#include "sending/CodePage.h"
#include "sending/TimeStamp.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include <windows.h>

namespace httpsms {

// The regional settings of one locale, by its name; no name is the year
// first date that stands in when there are none.
struct DateLocale {
    std::optional<std::wstring> name;
};

namespace {

const std::shared_ptr<const DateLocale>& YearFirstLocale() {
    static const std::shared_ptr<const DateLocale> neutral =
        std::make_shared<const DateLocale>(DateLocale{std::nullopt});
    return neutral;
}

std::u16string Utf16(const std::wstring& text) {
    // On Windows wchar_t is a 16-bit UTF-16 unit, so copying unit by unit converts nothing and
    // keeps surrogate pairs intact.
    return std::u16string(text.begin(), text.end());
}

std::optional<std::wstring> LocaleText(const wchar_t* locale, LCTYPE type) {
    // With no buffer the call returns the size needed, the closing null included: "AM" gives 3,
    // and the resize below cuts it back to 2. An empty setting gives 1 and so an empty text, not
    // nullopt.
    const int length = GetLocaleInfoEx(locale, type, nullptr, 0);
    if (length <= 0) {
        return std::nullopt;
    }
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    if (GetLocaleInfoEx(locale, type, text.data(), length) != length) {
        return std::nullopt;
    }
    text.resize(static_cast<std::size_t>(length - 1));
    return text;
}

// One field of a Windows time pattern ("tt hh:mm:ss", "HH:mm:ss"), with
// the literal text before it; quoted text is literal.
struct Field {
    wchar_t letter;
    std::size_t count;
    std::wstring before;
};

std::vector<Field> CollectFields(std::wstring_view pattern) {
    std::vector<Field> fields;
    std::wstring literal;
    std::size_t i = 0;
    while (i < pattern.size()) {
        const wchar_t c = pattern[i];
        if (c == L'\'') {
            const std::size_t end = pattern.find(L'\'', i + 1);
            // A quote that is never closed takes the rest of the pattern as literal; stop + 1 then
            // lies past the end and the loop finishes.
            const std::size_t stop = end == std::wstring_view::npos ? pattern.size() : end;
            literal += pattern.substr(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        if (c == L'h' || c == L'H' || c == L'm' || c == L's' || c == L't') {
            std::size_t j = i;
            while (j < pattern.size() && pattern[j] == c) {
                ++j;
            }
            // A run of one letter is one field, so "hh" gives count 2. The exchange empties
            // literal for the next field; text after the last field is dropped.
            fields.push_back({c, j - i, std::exchange(literal, {})});
            i = j;
            continue;
        }
        literal += c;
        ++i;
    }
    return fields;
}

bool IsHour(const Field& field) {
    return field.letter == L'h' || field.letter == L'H';
}

// As on Linux: one printable character that is neither letter nor digit,
// and one code page 950 holds; anything else leaves the default ":".
std::optional<Text> SeparatorOf(const std::wstring& between) {
    if (between.size() != 1 || between[0] <= L' ') {
        return std::nullopt;
    }
    WORD type = 0;
    if (!GetStringTypeW(CT_CTYPE1, between.data(), 1, &type) ||
        (type & (C1_ALPHA | C1_DIGIT | C1_SPACE | C1_CNTRL)) != 0) {
        return std::nullopt;
    }
    EncodeCodePage950Result encoded = EncodeCodePage950(Utf16(between));
    if (encoded.unrepresentable) {
        return std::nullopt;
    }
    return std::move(encoded.bytes);
}

LongTime LongTimeOf(const std::vector<Field>& fields, const std::wstring& morning,
                    const std::wstring& afternoon) {
    LongTime time;
    const auto hour = std::find_if(fields.begin(), fields.end(), IsHour);
    if (hour == fields.end()) {
        return time;
    }
    time.twelveHour = hour->letter == L'h';
    // One letter means no padding: "H:mm" gives 9:05, "HH:mm" gives 09:05.
    time.leadingZero = hour->count >= 2;
    const auto minutes = hour + 1;
    // Only minutes directly after the hour tell the separator; `hour` is not the end here, so
    // stepping once past it is valid.
    if (minutes != fields.end() && minutes->letter == L'm') {
        if (std::optional<Text> separator = SeparatorOf(minutes->before)) {
            time.separator = std::move(*separator);
        }
    }
    if (time.twelveHour) {
        // With no t field the search returns the end, which is not before hour, so the flag stays
        // false.
        time.dayHalfFirst = std::find_if(fields.begin(), fields.end(), [](const Field& field) {
                                return field.letter == L't';
                            }) < hour;
        time.morningText = EncodeCodePage950Replacing(Utf16(morning));
        time.afternoonText = EncodeCodePage950Replacing(Utf16(afternoon));
    }
    return time;
}

void AppendDigits(Text& out, int value, int width) {
    const std::string digits = std::to_string(value);
    out.append(static_cast<std::size_t>(std::max(0, width - static_cast<int>(digits.size()))), '0');
    out += digits;
}

} // namespace

ShortDate::ShortDate() : m_locale(YearFirstLocale()) {}

ShortDate::ShortDate(std::shared_ptr<const DateLocale> locale) : m_locale(std::move(locale)) {}

Text ShortDate::Format(const std::tm& localTime) const {
    if (m_locale->name) {
        SYSTEMTIME day{};
        // tm counts years from 1900 and months from 0, while SYSTEMTIME takes the calendar's own
        // numbers: 126 and 2 become 2026 and 3.
        day.wYear = static_cast<WORD>(localTime.tm_year + 1900);
        day.wMonth = static_cast<WORD>(localTime.tm_mon + 1);
        day.wDay = static_cast<WORD>(localTime.tm_mday);
        day.wDayOfWeek = static_cast<WORD>(localTime.tm_wday);
        wchar_t text[128] = {};
        const int length = GetDateFormatEx(m_locale->name->c_str(), DATE_SHORTDATE, &day, nullptr,
                                           text, static_cast<int>(std::size(text)), nullptr);
        if (length > 0) {
            return EncodeCodePage950Replacing(std::u16string_view(
                reinterpret_cast<const char16_t*>(text), static_cast<std::size_t>(length - 1)));
        }
    }
    // Reached without a name and also when Windows cannot format the date, so the stamp still gets
    // one.
    Text out;
    AppendDigits(out, localTime.tm_year + 1900, 4);
    out += '/';
    AppendDigits(out, localTime.tm_mon + 1, 2);
    out += '/';
    AppendDigits(out, localTime.tm_mday, 2);
    return out;
}

// The user's regional settings, which is what Windows calls the regional
// formats; under Wine they follow LC_ALL or LANG.
TimeStampFormat TimeStampFormat::FromProcessLocale() {
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    if (GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH) <= 0) {
        return Neutral();
    }
    const auto pattern = LocaleText(name, LOCALE_STIMEFORMAT);
    const auto morning = LocaleText(name, LOCALE_S1159);
    const auto afternoon = LocaleText(name, LOCALE_S2359);
    // One missing part gives up all regional choices, so that date and time never mix two sources.
    if (!pattern || !morning || !afternoon) {
        return Neutral();
    }
    TimeStampFormat format;
    format.time = LongTimeOf(CollectFields(*pattern), *morning, *afternoon);
    format.date = ShortDate(std::make_shared<const DateLocale>(DateLocale{std::wstring(name)}));
    return format;
}

std::tm LocalTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_s(&local, &now);
    return local;
}

} // namespace httpsms
