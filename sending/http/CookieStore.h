#pragma once
// The cookies the gateway's replies set, kept in memory for the life of the
// process and sent back on later requests. Nothing is ever written anywhere.

#include "sending/Text.h"
#include "sending/http/SetCookie.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace httpsms {

class CookieStore {
  public:
    using Clock = std::chrono::system_clock;

    // A peer decides how many cookies it sends; these bounds keep a
    // misbehaving one from growing the store or the request head without end.
    static constexpr std::size_t kMaxCookiesPerReply = 50;
    static constexpr std::size_t kMaxCookies = 150;

    // Takes the values of every Set-Cookie and Set-Cookie2 header of one
    // reply, each value one cookie. A cookie without Domain belongs to
    // `gatewayHost` alone; one whose Domain does not cover `gatewayHost` is
    // ignored, since it would never be sent. A cookie with the same name,
    // domain and path as a stored one replaces it; an expired one removes it.
    // Only the first kMaxCookiesPerReply acceptable cookies of a reply count.
    // When the store is full the oldest cookie makes room: the newest ones
    // are those the gateway expects back, and refusing them would keep stale
    // cookies for the rest of the process.
    void TakeReplyCookies(const std::vector<Text>& setCookieValues, std::string_view gatewayHost,
                          Clock::time_point now);

    void RemoveExpired(Clock::time_point now);

    // "name=value; name2=value2" of the stored cookies for this host and
    // request path (any query is ignored): Secure ones only over a secured
    // connection (https), value not empty, path
    // from the greatest to the smallest, without regard to case. Empty when
    // none applies. Never holds a byte below 0x20 or 0x7F. Expired cookies
    // still count until RemoveExpired, which belongs before every request.
    Text CookieHeader(std::string_view gatewayHost, std::string_view requestPath,
                      bool secured = false) const;

    std::size_t Size() const { return m_cookies.size(); }

  private:
    struct StoredCookie {
        SetCookie cookie;
        bool hostOnly = false;
        std::uint64_t creation = 0; // order of arrival, for eviction and ties
    };

    void Take(SetCookie cookie, std::string_view gatewayHost, Clock::time_point now);
    void EvictOldest();

    std::vector<StoredCookie> m_cookies;
    std::uint64_t m_nextCreation = 0;
};

} // namespace httpsms
