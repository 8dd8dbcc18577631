#pragma once
// The Expires date of a cookie. Servers write it in many shapes (RFC 1123,
// RFC 850 with a two-digit year, asctime, with or without "GMT" and
// hyphens), so it is read by tokens rather than by one fixed format.

#include <cstdint>
#include <optional>
#include <string_view>

namespace httpsms {

// Seconds since 1970-01-01 00:00:00 UTC (negative before), or nothing when
// the text holds no complete, valid date from the year 1601 on. A two-digit
// year 70 to 99 is 19xx, 00 to 69 is 20xx. Any bytes are safe to pass.
std::optional<std::int64_t> ParseCookieDate(std::string_view text);

} // namespace httpsms
