/*
 * Turns one header value into a cookie by cutting it at semicolons. The first piece must be an
 * acceptable name=value pair, or there is no cookie at all; the later pieces go one by one through
 * TakeAttribute, where an unusable one is skipped and the cookie kept. Domain, path and secure go
 * straight into the cookie, and a later usable value replaces an earlier one. The two expiry forms
 * wait in Attributes until the last piece is read, so their order in the header does not matter.
 */
#include "sending/http/SetCookie.h"

#include "sending/AsciiCase.h"
#include "sending/Bytes.h"
#include "sending/http/CookieDate.h"

#include <algorithm>
#include <cstdint>

namespace httpsms {
namespace {

using Clock = SetCookie::Clock;

bool IsAcceptablePart(std::string_view part) {
    return part.size() <= kMaxCookiePartLength && !HoldsControlByte(part);
}

// `seconds` from the epoch, clamped to what the clock can hold, so a date
// in the year 9999 or a huge Max-Age cannot overflow.
Clock::time_point TimePointFromSeconds(std::int64_t seconds) {
    // The casts round toward zero, so both bounds lie within the clock's range and any second
    // strictly between them converts without overflow.
    const std::int64_t latest = std::chrono::duration_cast<std::chrono::seconds>(
                                    Clock::time_point::max().time_since_epoch())
                                    .count();
    const std::int64_t earliest = std::chrono::duration_cast<std::chrono::seconds>(
                                      Clock::time_point::min().time_since_epoch())
                                      .count();
    if (seconds >= latest) {
        return Clock::time_point::max();
    }
    if (seconds <= earliest) {
        return Clock::time_point::min();
    }
    return Clock::time_point(
        std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(seconds)));
}

// A Max-Age is an optional "-" and digits; anything else is ignored.
std::optional<Clock::time_point> MaxAgeExpiry(std::string_view value, Clock::time_point now) {
    const bool negative = !value.empty() && value.front() == '-';
    const std::string_view digits = negative ? value.substr(1) : value;
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(),
                                       [](char byte) { return byte >= '0' && byte <= '9'; })) {
        return std::nullopt;
    }
    // For all zeros the search gives npos, which substr would throw on; the min turns it into an
    // empty rest. "007" leaves "7", "000" leaves nothing.
    const std::string_view significant =
        digits.substr(std::min(digits.find_first_not_of('0'), digits.size()));
    // Zero and every negative number, "-0" included, expire at the earliest time the clock knows.
    if (negative || significant.empty()) {
        return Clock::time_point::min();
    }
    // Far beyond what the clock can hold (some 292 years each way), and small
    // enough that adding it to now cannot overflow.
    constexpr std::int64_t kForever = 1'000'000'000'000'000;
    std::int64_t delta = 0;
    // Before each step delta is below kForever, so ten times it plus a digit still fits 64 bits
    // however many digits follow. "3600" runs 3, 36, 360, 3600.
    for (const char digit : significant) {
        delta = delta * 10 + (digit - '0');
        if (delta >= kForever) {
            return Clock::time_point::max();
        }
    }
    const std::int64_t nowSeconds =
        std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
    return TimePointFromSeconds(nowSeconds + delta);
}

struct Attributes {
    std::optional<Clock::time_point> maxAge;
    std::optional<Clock::time_point> expires;
};

void TakeAttribute(std::string_view attribute, Clock::time_point now, SetCookie& cookie,
                   Attributes& attributes) {
    // Without "=" the whole piece is the name and the value is empty, which is how a bare "Secure"
    // matches; "Secure=x" sets the flag too.
    const std::size_t equals = attribute.find('=');
    const std::string_view name = TrimBlanks(attribute.substr(0, equals));
    const std::string_view value = equals == std::string_view::npos
                                       ? std::string_view()
                                       : TrimBlanks(attribute.substr(equals + 1));
    if (EqualsIgnoringAsciiCase(name, "expires")) {
        if (const auto seconds = ParseCookieDate(value)) {
            attributes.expires = TimePointFromSeconds(*seconds);
        }
    } else if (EqualsIgnoringAsciiCase(name, "max-age")) {
        if (const auto expiry = MaxAgeExpiry(value, now)) {
            attributes.maxAge = expiry;
        }
    } else if (EqualsIgnoringAsciiCase(name, "domain")) {
        // Just one leading dot goes: ".example.com" becomes "example.com", while "." leaves
        // nothing and is ignored.
        const std::string_view domain = value.substr(value.empty() || value.front() != '.' ? 0 : 1);
        if (!domain.empty() && !HoldsControlByte(domain)) {
            cookie.domain = ToLowerAscii(domain);
        }
    } else if (EqualsIgnoringAsciiCase(name, "path")) {
        // A path that does not start with "/" leaves the one already there, at first the default
        // "/".
        if (!value.empty() && value.front() == '/' && !HoldsControlByte(value)) {
            cookie.path = Text(value);
        }
    } else if (EqualsIgnoringAsciiCase(name, "secure")) {
        cookie.secure = true;
    }
}

} // namespace

std::optional<SetCookie> ParseSetCookie(std::string_view headerValue, Clock::time_point now) {
    const std::size_t pairEnd = headerValue.find(';');
    const std::string_view pair = headerValue.substr(0, pairEnd);
    // The first "=" splits, so "a=b=c" gives name "a" and value "b=c". One after the semicolon
    // does not count, since the pair is cut off before the search.
    const std::size_t equals = pair.find('=');
    if (equals == std::string_view::npos) {
        return std::nullopt;
    }
    SetCookie cookie;
    const std::string_view name = TrimBlanks(pair.substr(0, equals));
    const std::string_view value = TrimBlanks(pair.substr(equals + 1));
    if (name.empty() || !IsAcceptablePart(name) || !IsAcceptablePart(value)) {
        return std::nullopt;
    }
    cookie.name = Text(name);
    cookie.value = Text(value);

    Attributes attributes;
    // npos + 1 wraps to 0, so without this test a header with no semicolon would have its own pair
    // read as an attribute.
    std::string_view rest =
        pairEnd == std::string_view::npos ? std::string_view() : headerValue.substr(pairEnd + 1);
    while (!rest.empty()) {
        const std::size_t end = rest.find(';');
        TakeAttribute(rest.substr(0, end), now, cookie, attributes);
        // The same wrap here would hand back the last piece for ever; an empty rest ends the loop.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    cookie.expiry = attributes.maxAge ? attributes.maxAge : attributes.expires;
    return cookie;
}

} // namespace httpsms
