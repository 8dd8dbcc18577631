/*
 * Parses a spin edit's text by peeling off blanks, one sign and a base prefix in that order, then
 * requiring digits to the end. Stepping reads the value the same way, so unreadable text steps
 * from 0.
 */
#include "frontend/SpinEditValue.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace httpsms {

namespace {

// 2147483648, one more than the largest positive value, because -2147483648 is valid.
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
std::optional<std::int64_t> ReadMagnitude(std::u16string_view text, int base) {
    // Reached when a sign or prefix has nothing after it, as in "-" or "0x"; the value is then 0.
    if (text.empty()) {
        return std::nullopt;
    }
    std::int64_t magnitude = 0;
    for (const char16_t c : text) {
        const std::optional<int> digit = DigitValue(c, base);
        if (!digit) {
            return std::nullopt;
        }
        // Cannot overflow: the magnitude is at most 2147483648 before each step, and 16 times that
        // fits easily in 64 bits.
        magnitude = magnitude * base + *digit;
        if (magnitude > kLargestMagnitude) {
            return std::nullopt;
        }
    }
    return magnitude;
}

bool StartsWithX(std::u16string_view text) {
    return !text.empty() && (text.front() == u'x' || text.front() == u'X');
}

} // namespace

int SpinEditValue(std::u16string_view text) {
    while (!text.empty() && text.front() == u' ') {
        text.remove_prefix(1);
    }
    bool negative = false;
    if (!text.empty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (!text.empty() && (text.front() == u'$' || StartsWithX(text))) {
        // The sign comes before the prefix, so "-$1F" gives -31, while "$-1F" fails at the "-" and
        // gives 0.
        base = 16;
        text.remove_prefix(1);
    } else if (text.size() >= 2 && text.front() == u'0' && StartsWithX(text.substr(1))) {
        base = 16;
        text.remove_prefix(2);
    }
    const std::optional<std::int64_t> magnitude = ReadMagnitude(text, base);
    if (!magnitude) {
        return 0;
    }
    const std::int64_t value = negative ? -*magnitude : *magnitude;
    // Only a positive 2147483648 gets this far and is refused here.
    if (value > std::numeric_limits<std::int32_t>::max()) {
        return 0;
    }
    return static_cast<int>(value);
}

std::u16string SteppedSpinEditText(std::u16string_view text, int step) {
    const std::int64_t next = std::int64_t{SpinEditValue(text)} + step;
    // The sum is taken in 64 bits and then cut to 32, so 2147483647 stepped by 1 gives
    // -2147483648.
    const auto wrapped = static_cast<std::int32_t>(static_cast<std::uint32_t>(next));
    const std::string digits = std::to_string(wrapped);
    return std::u16string(digits.begin(), digits.end());
}

} // namespace httpsms
