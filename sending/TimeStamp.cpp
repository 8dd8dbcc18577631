#include "sending/TimeStamp.h"

#include <langinfo.h>
#include <locale.h>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unicode/ucnv.h>
#include <utility>

namespace httpsms {
namespace {

// How a numeric field is padded: the pattern's own way unless a glibc flag
// ("-", "_", "0") says otherwise.
enum class Padding { None, Blank, Zero };

void AppendNumber(Text& out, int value, int width, Padding padding) {
    std::string digits = std::to_string(value);
    if (padding != Padding::None && digits.size() < static_cast<std::size_t>(width)) {
        const char fill = padding == Padding::Zero ? '0' : ' ';
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), fill);
    }
    out += digits;
}

int TwelveHour(int hour) {
    const int h = hour % 12;
    return h == 0 ? 12 : h;
}

Text LowerAscii(Text text) {
    for (char& c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 'A' && byte <= 'Z') {
            c = static_cast<char>(byte - 'A' + 'a');
        }
    }
    return text;
}

void Expand(Text& out, std::string_view pattern, const std::tm& t, const TimeStampFormat& f);

// One conversion. Returns false for a conversion this formatter does not
// know; the caller then copies the pattern's bytes as they stand.
bool ExpandConversion(Text& out, char conversion, Padding flag, bool flagged, const std::tm& t,
                      const TimeStampFormat& f) {
    const auto pad = [&](Padding own) { return flagged ? flag : own; };
    const Text& dayHalf = t.tm_hour < 12 ? f.morningText : f.afternoonText;
    switch (conversion) {
    case 'Y':
        AppendNumber(out, t.tm_year + 1900, 4, pad(Padding::None));
        return true;
    case 'y':
        AppendNumber(out, (t.tm_year + 1900) % 100, 2, pad(Padding::Zero));
        return true;
    case 'C':
        AppendNumber(out, (t.tm_year + 1900) / 100, 2, pad(Padding::Zero));
        return true;
    case 'm':
        AppendNumber(out, t.tm_mon + 1, 2, pad(Padding::Zero));
        return true;
    case 'd':
        AppendNumber(out, t.tm_mday, 2, pad(Padding::Zero));
        return true;
    case 'e':
        AppendNumber(out, t.tm_mday, 2, pad(Padding::None));
        return true;
    case 'H':
        AppendNumber(out, t.tm_hour, 2, pad(Padding::Zero));
        return true;
    case 'k':
        AppendNumber(out, t.tm_hour, 2, pad(Padding::None));
        return true;
    case 'I':
        AppendNumber(out, TwelveHour(t.tm_hour), 2, pad(Padding::Zero));
        return true;
    case 'l':
        AppendNumber(out, TwelveHour(t.tm_hour), 2, pad(Padding::None));
        return true;
    case 'M':
        AppendNumber(out, t.tm_min, 2, pad(Padding::Zero));
        return true;
    case 'S':
        AppendNumber(out, t.tm_sec, 2, pad(Padding::Zero));
        return true;
    case 'p':
        out += dayHalf;
        return true;
    case 'P':
        out += LowerAscii(dayHalf);
        return true;
    case 'D':
        Expand(out, "%m/%d/%y", t, f);
        return true;
    case 'F':
        Expand(out, "%Y-%m-%d", t, f);
        return true;
    case 'T':
        Expand(out, "%H:%M:%S", t, f);
        return true;
    case 'R':
        Expand(out, "%H:%M", t, f);
        return true;
    case 'r':
        Expand(out, "%I:%M:%S %p", t, f);
        return true;
    case 'n':
        out += '\n';
        return true;
    case 't':
        out += '\t';
        return true;
    case '%':
        out += '%';
        return true;
    case 'z':
    case 'Z':
        return true; // a time stamp never names its zone
    default:
        return false;
    }
}

void Expand(Text& out, std::string_view pattern, const std::tm& t, const TimeStampFormat& f) {
    std::size_t i = 0;
    while (i < pattern.size()) {
        if (pattern[i] != '%') {
            out += pattern[i++];
            continue;
        }
        std::size_t j = i + 1;
        Padding flag = Padding::None;
        bool flagged = false;
        if (j < pattern.size() && (pattern[j] == '-' || pattern[j] == '_' || pattern[j] == '0')) {
            flag = pattern[j] == '-'   ? Padding::None
                   : pattern[j] == '_' ? Padding::Blank
                                       : Padding::Zero;
            flagged = true;
            ++j;
        }
        // Era and alternative-digit modifiers fall back to the plain form.
        if (j < pattern.size() && (pattern[j] == 'E' || pattern[j] == 'O')) {
            ++j;
        }
        if (j < pattern.size() && ExpandConversion(out, pattern[j], flag, flagged, t, f)) {
            i = j + 1;
        } else {
            out += pattern.substr(i, j - i);
            i = j;
        }
    }
}

struct LocaleFree {
    void operator()(locale_t locale) const { freelocale(locale); }
};
using LocaleHandle = std::unique_ptr<std::remove_pointer_t<locale_t>, LocaleFree>;

struct ConverterClose {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterClose>;

// Locale texts from `codeset` to code page 950 (the exact Windows table;
// ICU's "cp950" alias is another one). A character code page 950 cannot hold
// becomes "?": a format keeps its shape, and a stray "?" in a time stamp is
// better than refusing to log. Returns false when the codeset is unknown or
// the bytes do not decode.
bool Convert(const char* codeset, std::string_view bytes, Text& out) {
    UErrorCode status = U_ZERO_ERROR;
    const Converter source(ucnv_open(codeset, &status));
    const Converter target(ucnv_open("windows-950", &status));
    if (U_FAILURE(status)) {
        return false;
    }
    ucnv_setToUCallBack(source.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setSubstChars(target.get(), "?", 1, &status);
    // A byte decodes to at most one UTF-16 unit, a unit encodes to at most
    // two code page 950 bytes.
    std::u16string units(bytes.size() + 1, u'\0');
    const int32_t unitCount = ucnv_toUChars(source.get(), reinterpret_cast<UChar*>(units.data()),
                                            static_cast<int32_t>(units.size()), bytes.data(),
                                            static_cast<int32_t>(bytes.size()), &status);
    Text converted(units.size() * 2, '\0');
    const int32_t byteCount =
        ucnv_fromUChars(target.get(), converted.data(), static_cast<int32_t>(converted.size()),
                        reinterpret_cast<const UChar*>(units.data()), unitCount, &status);
    if (U_FAILURE(status)) {
        return false;
    }
    converted.resize(static_cast<std::size_t>(byteCount));
    out = std::move(converted);
    return true;
}

// glibc's "%r" is the locale's own 12-hour format, not a fixed one.
Text LongTimePattern(locale_t locale) {
    Text pattern = nl_langinfo_l(T_FMT, locale);
    const Text twelveHour = nl_langinfo_l(T_FMT_AMPM, locale);
    if (twelveHour.empty()) {
        return pattern;
    }
    for (std::size_t at = pattern.find("%r"); at != Text::npos; at = pattern.find("%r", at)) {
        if (at > 0 && pattern[at - 1] == '%') {
            at += 2;
            continue;
        }
        pattern.replace(at, 2, twelveHour);
        at += twelveHour.size();
    }
    return pattern;
}

bool FromLocale(locale_t locale, TimeStampFormat& format) {
    // LC_TIME's own codeset: CODESET would be that of LC_CTYPE, which this
    // locale object takes from "C".
    const char* codeset = nl_langinfo_l(_NL_TIME_CODESET, locale);
    return Convert(codeset, nl_langinfo_l(D_FMT, locale), format.shortDate) &&
           Convert(codeset, LongTimePattern(locale), format.longTime) &&
           Convert(codeset, nl_langinfo_l(AM_STR, locale), format.morningText) &&
           Convert(codeset, nl_langinfo_l(PM_STR, locale), format.afternoonText);
}

// "C", "POSIX", "C.UTF-8" and the like carry no regional choice at all.
bool IsNeutralLocale(locale_t locale) {
    const std::string_view name = nl_langinfo_l(_NL_LOCALE_NAME(LC_TIME), locale);
    return name == "C" || name == "POSIX" || name.substr(0, 2) == "C.";
}

} // namespace

// Without regional settings a year-first date is the one nobody misreads
// (the neutral locale's own "%m/%d/%y" is read differently by half the world).
TimeStampFormat TimeStampFormat::Neutral() {
    return {"%Y/%m/%d", "%H:%M:%S", "AM", "PM"};
}

TimeStampFormat TimeStampFormat::FromProcessLocale() {
    const LocaleHandle locale(newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr)));
    TimeStampFormat format;
    if (!locale || IsNeutralLocale(locale.get()) || !FromLocale(locale.get(), format)) {
        return Neutral();
    }
    return format;
}

Text FormatTimeStamp(const std::tm& localTime, const TimeStampFormat& format) {
    Text out;
    Expand(out, format.shortDate, localTime, format);
    if (localTime.tm_hour != 0 || localTime.tm_min != 0 || localTime.tm_sec != 0) {
        out += ' ';
        Expand(out, format.longTime, localTime, format);
    }
    return out;
}

} // namespace httpsms
