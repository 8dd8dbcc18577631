#pragma once
// One cookie as a reply's Set-Cookie or Set-Cookie2 header value gives it.

#include "sending/Text.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string_view>

namespace httpsms {

struct SetCookie {
    using Clock = std::chrono::system_clock;

    Text name;   // exactly as received, blanks around it trimmed
    Text value;  // likewise; quotes, if any, kept
    Text domain; // lower case, without a leading "."; empty: no Domain given
    Text path = "/";
    bool secure = false;
    std::optional<Clock::time_point> expiry; // none: kept for the life of the process
};

// Longest name or value taken; a longer one drops the cookie.
inline constexpr std::size_t kMaxCookiePartLength = 4096;

// Reads "name=value" and the attributes Expires, Max-Age, Domain, Path and
// Secure (others are ignored; Max-Age wins over Expires). Nothing when there
// is no "=", the name is empty, a name or value holds a control byte (0x00 to
// 0x1F or 0x7F), or either is longer than kMaxCookiePartLength: such a
// cookie would let a peer put bytes of its choice into our request head.
// A Max-Age of 0 or less, or an Expires date not after `now`, gives an expiry
// of `now` or earlier, which removes the cookie. Any bytes are safe to pass.
std::optional<SetCookie> ParseSetCookie(std::string_view headerValue,
                                        SetCookie::Clock::time_point now);

} // namespace httpsms
