/*
 * Keeps the cookies that replies set in one vector and builds the cookie header of a later request
 * from them. An accepted value replaces, removes or adds an entry, and a full store first drops
 * what has expired, then its oldest entry. An arrival counter decides both who is evicted and how
 * cookies with equal paths are ordered. Host and path rules are applied when the header is built,
 * the host rule also on the way in.
 */
#include "sending/http/CookieStore.h"

#include "sending/AsciiCase.h"

#include <algorithm>

namespace httpsms {
namespace {

// Digits and dots are enough here, so "1234" counts as an address too and then matches only as a
// whole.
bool IsAddressLiteral(std::string_view host) {
    return !host.empty() && host.find_first_not_of("0123456789.") == std::string_view::npos;
}

// The host is the domain, or a name that ends with "." and the domain; an
// IPv4 address has no parent domains, so "0.0.1" must not cover "127.0.0.1".
bool DomainMatches(std::string_view host, std::string_view domain) {
    if (IsAddressLiteral(host)) {
        return EqualsIgnoringAsciiCase(host, domain);
    }
    // The size test comes first because the subtraction would wrap around for a domain longer than
    // the host.
    if (host.size() < domain.size() ||
        !EqualsIgnoringAsciiCase(host.substr(host.size() - domain.size()), domain)) {
        return false;
    }
    // For "api.example.com" and "example.com" the byte looked at is 15 - 11 - 1 = 3, a dot; in
    // "badexample.com" it is index 2, a "d", so that host is refused.
    return host.size() == domain.size() || host[host.size() - domain.size() - 1] == '.';
}

// The cookie path begins the request path and ends at one of its segment
// boundaries, so "/api" covers "/api/send" but not "/apiary".
bool PathMatches(std::string_view requestPath, std::string_view cookiePath) {
    if (requestPath.substr(0, cookiePath.size()) != cookiePath) {
        return false;
    }
    // Equal lengths are settled first, so the last index stays inside the request path.
    return requestPath.size() == cookiePath.size() || cookiePath.back() == '/' ||
           requestPath[cookiePath.size()] == '/';
}

// A cookie without an expiry never expires; one that expires exactly now already has.
bool IsExpired(const SetCookie& cookie, SetCookie::Clock::time_point now) {
    return cookie.expiry && *cookie.expiry <= now;
}

} // namespace

void CookieStore::TakeReplyCookies(const std::vector<Text>& setCookieValues,
                                   std::string_view gatewayHost, Clock::time_point now) {
    std::size_t taken = 0;
    for (const Text& value : setCookieValues) {
        if (taken == kMaxCookiesPerReply) {
            break;
        }
        std::optional<SetCookie> cookie = ParseSetCookie(value, now);
        if (!cookie || (!cookie->domain.empty() && !DomainMatches(gatewayHost, cookie->domain))) {
            continue;
        }
        Take(std::move(*cookie), gatewayHost, now);
        ++taken;
    }
}

void CookieStore::Take(SetCookie cookie, std::string_view gatewayHost, Clock::time_point now) {
    // Noted before the domain is filled in, since an empty domain is the only sign of a host-only
    // cookie.
    const bool hostOnly = cookie.domain.empty();
    if (hostOnly) {
        cookie.domain = ToLowerAscii(gatewayHost);
    }
    const auto same =
        std::find_if(m_cookies.begin(), m_cookies.end(), [&](const StoredCookie& stored) {
            return stored.cookie.name == cookie.name && stored.cookie.domain == cookie.domain &&
                   stored.cookie.path == cookie.path;
        });
    if (IsExpired(cookie, now)) {
        if (same != m_cookies.end()) {
            m_cookies.erase(same);
        }
        return;
    }
    if (same != m_cookies.end()) {
        // The creation number stays, so a renewed cookie keeps its age for eviction and its place
        // among ties.
        same->cookie = std::move(cookie);
        same->hostOnly = hostOnly;
        return;
    }
    // Expired cookies go first, so a live one is evicted only when that freed no room.
    if (m_cookies.size() >= kMaxCookies) {
        RemoveExpired(now);
    }
    if (m_cookies.size() >= kMaxCookies) {
        EvictOldest();
    }
    m_cookies.push_back(StoredCookie{std::move(cookie), hostOnly, m_nextCreation++});
}

void CookieStore::EvictOldest() {
    const auto oldest = std::min_element(
        m_cookies.begin(), m_cookies.end(),
        [](const StoredCookie& a, const StoredCookie& b) { return a.creation < b.creation; });
    if (oldest != m_cookies.end()) {
        m_cookies.erase(oldest);
    }
}

void CookieStore::RemoveExpired(Clock::time_point now) {
    std::erase_if(m_cookies,
                  [now](const StoredCookie& stored) { return IsExpired(stored.cookie, now); });
}

Text CookieStore::CookieHeader(std::string_view gatewayHost, std::string_view requestPath,
                               bool secured) const {
    requestPath = requestPath.substr(0, requestPath.find('?'));
    std::vector<const StoredCookie*> applying;
    for (const StoredCookie& stored : m_cookies) {
        const SetCookie& cookie = stored.cookie;
        const bool hostApplies = stored.hostOnly
                                     ? EqualsIgnoringAsciiCase(gatewayHost, cookie.domain)
                                     : DomainMatches(gatewayHost, cookie.domain);
        if (hostApplies && (secured || !cookie.secure) && !cookie.value.empty() &&
            PathMatches(requestPath, cookie.path)) {
            applying.push_back(&stored);
        }
    }
    std::sort(applying.begin(), applying.end(), [](const StoredCookie* a, const StoredCookie* b) {
        // Creation numbers are unique, so the order is fully determined although std::sort is not
        // stable.
        const int order = CompareIgnoringAsciiCase(a->cookie.path, b->cookie.path);
        return order != 0 ? order > 0 : a->creation < b->creation;
    });
    Text header;
    for (const StoredCookie* stored : applying) {
        if (!header.empty()) {
            header += "; ";
        }
        header.append(stored->cookie.name).append("=").append(stored->cookie.value);
    }
    return header;
}

} // namespace httpsms
