#include "app/SpinEditValue.h"

#include <cstdint>
#include <limits>
#include <optional>

namespace httpsms {

namespace {

constexpr std::int64_t kLargestMagnitude =
    std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;

std::optional<int> DigitValue(char16_t c, int base) {
    int value = -1;
    if (c >= u'0' && c <= u'9') {
        value = c - u'0';
    } else if (base == 16 && c >= u'a' && c <= u'f') {
        value = c - u'a' + 10;
    } else if (base == 16 && c >= u'A' && c <= u'F') {
        value = c - u'A' + 10;
    }
    if (value < 0) {
        return std::nullopt;
    }
    return value;
}

// The digits must fill `text` whole; the magnitude is capped just past what
// a negative 32-bit number can hold, so that no text can overflow it.
std::optional<std::int64_t> ReadMagnitude(QStringView text, int base) {
    if (text.isEmpty()) {
        return std::nullopt;
    }
    std::int64_t magnitude = 0;
    for (const QChar c : text) {
        const std::optional<int> digit = DigitValue(c.unicode(), base);
        if (!digit) {
            return std::nullopt;
        }
        magnitude = magnitude * base + *digit;
        if (magnitude > kLargestMagnitude) {
            return std::nullopt;
        }
    }
    return magnitude;
}

} // namespace

int SpinEditValue(QStringView text) {
    while (!text.isEmpty() && text.front() == u' ') {
        text = text.mid(1);
    }
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    int base = 10;
    if (text.startsWith(u'$') || text.startsWith(u'x', Qt::CaseInsensitive)) {
        base = 16;
        text = text.mid(1);
    } else if (text.startsWith(u"0x", Qt::CaseInsensitive)) {
        base = 16;
        text = text.mid(2);
    }
    const std::optional<std::int64_t> magnitude = ReadMagnitude(text, base);
    if (!magnitude) {
        return 0;
    }
    const std::int64_t value = negative ? -*magnitude : *magnitude;
    if (value > std::numeric_limits<std::int32_t>::max()) {
        return 0;
    }
    return static_cast<int>(value);
}

} // namespace httpsms
