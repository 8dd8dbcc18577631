#include "sending/CodePage.h"
#include "sending/TimeStamp.h"

#include <algorithm>
#include <langinfo.h>
#include <locale.h>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unicode/uchar.h>
#include <unicode/utf16.h>
#include <utility>
#include <vector>

namespace httpsms {

struct LocaleFree {
    void operator()(locale_t locale) const { freelocale(locale); }
};
using LocaleHandle = std::unique_ptr<std::remove_pointer_t<locale_t>, LocaleFree>;

// The locale object stays open for strftime_l, shared by copies of a format.
struct DateLocale {
    LocaleHandle handle;
    std::string pattern; // in the locale's own codeset
    std::string codeset;
};

namespace {

const std::shared_ptr<const DateLocale>& YearFirstLocale() {
    static const std::shared_ptr<const DateLocale> neutral = [] {
        LocaleHandle handle(newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(nullptr)));
        if (!handle) {
            throw std::bad_alloc();
        }
        return std::make_shared<const DateLocale>(
            DateLocale{std::move(handle), "%Y/%m/%d", "US-ASCII"});
    }();
    return neutral;
}

// One conversion of a time pattern, with the literal text before it.
struct Field {
    char16_t conversion;
    char16_t flag; // glibc's "-", "_", "0", "^", "#", or 0
    std::u16string before;
};

// Composite conversions are opened into their parts so that the hour and the
// minutes can be found: %T and %R, and %r into the locale's own 12-hour
// pattern (glibc's %r is not a fixed one).
void CollectFields(std::u16string_view pattern, std::u16string_view twelveHourPattern,
                   std::vector<Field>& fields, std::u16string& literal) {
    constexpr std::u16string_view kFlags = u"-_0^#";
    std::size_t i = 0;
    while (i < pattern.size()) {
        if (pattern[i] != u'%') {
            literal += pattern[i++];
            continue;
        }
        std::size_t j = i + 1;
        char16_t flag = 0;
        if (j < pattern.size() && kFlags.find(pattern[j]) != std::u16string_view::npos) {
            flag = pattern[j++];
        }
        while (j < pattern.size() && pattern[j] >= u'0' && pattern[j] <= u'9') {
            ++j;
        }
        if (j < pattern.size() && (pattern[j] == u'E' || pattern[j] == u'O')) {
            ++j;
        }
        if (j == pattern.size()) {
            literal += pattern.substr(i);
            return;
        }
        const char16_t conversion = pattern[j];
        i = j + 1;
        if (conversion == u'%') {
            literal += u'%';
        } else if (conversion == u'T') {
            CollectFields(u"%H:%M:%S", {}, fields, literal);
        } else if (conversion == u'R') {
            CollectFields(u"%H:%M", {}, fields, literal);
        } else if (conversion == u'r') {
            CollectFields(twelveHourPattern, {}, fields, literal);
        } else {
            fields.push_back({conversion, flag, std::exchange(literal, {})});
        }
    }
}

bool IsHour(const Field& field) {
    return field.conversion == u'H' || field.conversion == u'k' || field.conversion == u'I' ||
           field.conversion == u'l';
}

bool IsDayHalf(const Field& field) {
    return field.conversion == u'p' || field.conversion == u'P';
}

// The one character between hour and minutes, when a reader takes it for a
// separator. A letter there is a unit ("時" in "13時05分", "h" in "13h05")
// and a blank only spaces the fields; either leaves the default ":", as
// does a character code page 950 cannot hold.
std::optional<Text> SeparatorOf(std::u16string_view between) {
    // Code page 950 holds no character beyond the BMP, so one unit is enough.
    if (between.size() != 1 || U16_IS_SURROGATE(between[0]) || !u_isgraph(between[0]) ||
        u_isalnum(between[0])) {
        return std::nullopt;
    }
    EncodeCodePage950Result encoded = EncodeCodePage950(between);
    if (encoded.unrepresentable) {
        return std::nullopt;
    }
    return std::move(encoded.bytes);
}

LongTime LongTimeOf(const std::vector<Field>& fields, std::u16string_view morning,
                    std::u16string_view afternoon) {
    LongTime time;
    const auto hour = std::find_if(fields.begin(), fields.end(), IsHour);
    if (hour == fields.end()) {
        return time;
    }
    time.twelveHour = hour->conversion == u'I' || hour->conversion == u'l';
    const bool paddedByDefault = hour->conversion == u'H' || hour->conversion == u'I';
    time.leadingZero =
        hour->flag == u'0' || (paddedByDefault && hour->flag != u'-' && hour->flag != u'_');
    const auto minutes = hour + 1;
    if (minutes != fields.end() && minutes->conversion == u'M') {
        if (std::optional<Text> separator = SeparatorOf(minutes->before)) {
            time.separator = std::move(*separator);
        }
    }
    if (time.twelveHour) {
        time.dayHalfFirst = std::find_if(fields.begin(), fields.end(), IsDayHalf) < hour;
        time.morningText = EncodeCodePage950Replacing(morning);
        time.afternoonText = EncodeCodePage950Replacing(afternoon);
    }
    return time;
}

// "C", "POSIX", "C.UTF-8" and the like carry no regional choice at all.
bool IsNeutralLocale(locale_t locale) {
    const std::string_view name = nl_langinfo_l(_NL_LOCALE_NAME(LC_TIME), locale);
    return name == "C" || name == "POSIX" || name.substr(0, 2) == "C.";
}

} // namespace

ShortDate::ShortDate() : m_locale(YearFirstLocale()) {}

ShortDate::ShortDate(std::shared_ptr<const DateLocale> locale) : m_locale(std::move(locale)) {}

Text ShortDate::Format(const std::tm& localTime) const {
    // strftime_l gives 0 both for an empty date and for one that does not fit.
    std::string bytes(64, '\0');
    std::size_t length = 0;
    while ((length = strftime_l(bytes.data(), bytes.size(), m_locale->pattern.c_str(), &localTime,
                                m_locale->handle.get())) == 0 &&
           bytes.size() < 4096) {
        bytes.resize(bytes.size() * 4);
    }
    bytes.resize(length);
    const std::optional<std::u16string> text = DecodeCharacterSet(m_locale->codeset.c_str(), bytes);
    if (!text) {
        return m_locale == YearFirstLocale() ? Text() : ShortDate().Format(localTime);
    }
    return EncodeCodePage950Replacing(*text);
}

TimeStampFormat TimeStampFormat::FromProcessLocale() {
    LocaleHandle locale(newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr)));
    if (!locale || IsNeutralLocale(locale.get())) {
        return Neutral();
    }
    // LC_TIME's own codeset: CODESET would be that of LC_CTYPE, which this
    // locale object takes from "C".
    std::string codeset = nl_langinfo_l(_NL_TIME_CODESET, locale.get());
    const auto decode = [&](nl_item item) {
        return DecodeCharacterSet(codeset.c_str(), nl_langinfo_l(item, locale.get()));
    };
    const auto pattern = decode(T_FMT);
    const auto twelveHourPattern = decode(T_FMT_AMPM);
    const auto morning = decode(AM_STR);
    const auto afternoon = decode(PM_STR);
    if (!pattern || !twelveHourPattern || !morning || !afternoon || !decode(D_FMT)) {
        return Neutral();
    }
    std::vector<Field> fields;
    std::u16string trailing;
    CollectFields(*pattern, *twelveHourPattern, fields, trailing);
    TimeStampFormat format;
    format.time = LongTimeOf(fields, *morning, *afternoon);
    std::string datePattern = nl_langinfo_l(D_FMT, locale.get());
    format.date = ShortDate(std::make_shared<const DateLocale>(
        DateLocale{std::move(locale), std::move(datePattern), std::move(codeset)}));
    return format;
}

std::tm LocalTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

} // namespace httpsms
