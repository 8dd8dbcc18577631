// Cookies from arbitrary Set-Cookie values over several replies, and the
// Cookie header built from them. Input: one byte choosing the host, the
// request path and the clock's step, then records of a two-byte length
// (low byte first) and that many bytes of one header value; a record of
// length 0 ends a reply.

#include "sending/http/CookieStore.h"
#include "tests/fuzz/FuzzCheck.h"

#include <algorithm>
#include <vector>

namespace httpsms::fuzz {
namespace {

constexpr std::string_view kHosts[] = {"127.0.0.1", "sms.korvane.example", "SMS.Korvane.Example",
                                       "korvane.example"};
constexpr std::string_view kPaths[] = {"/", "/api/send", "/api/send?x=1;y", ""};

void CheckHeader(const Text& header, std::size_t valueBytes, std::size_t valueCount) {
    FUZZ_CHECK(std::none_of(header.begin(), header.end(), [](char byte) {
        const auto value = static_cast<unsigned char>(byte);
        return value < 0x20 || value == 0x7F;
    }));
    // Every cookie in it came from one value, whose bytes hold its name, "="
    // and value; nothing else but the "; " between them is added.
    FUZZ_CHECK(header.size() <= valueBytes + 2 * valueCount);
}

void CheckParsed(std::string_view value, SetCookie::Clock::time_point now) {
    const std::optional<SetCookie> cookie = ParseSetCookie(value, now);
    if (!cookie) {
        return;
    }
    FUZZ_CHECK(!cookie->name.empty());
    FUZZ_CHECK(cookie->name.size() <= kMaxCookiePartLength);
    FUZZ_CHECK(cookie->value.size() <= kMaxCookiePartLength);
    FUZZ_CHECK(std::none_of(cookie->domain.begin(), cookie->domain.end(), [](char byte) {
        const auto unit = static_cast<unsigned char>(byte);
        return (unit >= 'A' && unit <= 'Z') || unit < 0x20 || unit == 0x7F;
    }));
}

} // namespace
} // namespace httpsms::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace httpsms;
    using namespace httpsms::fuzz;
    FuzzInput input(data, size);
    const std::uint8_t choice = input.TakeByte();
    const std::string_view host = kHosts[choice & 3];
    const std::string_view path = kPaths[(choice >> 2) & 3];
    // Years pass between replies, up to a latest time that the clock's
    // nanoseconds still hold with room to spare.
    const auto step = std::chrono::hours(24 * 365 * (choice >> 4));
    auto now = CookieStore::Clock::time_point(std::chrono::seconds(1700000000));
    const auto latest = now + std::chrono::hours(24 * 365 * 150);

    CookieStore store;
    std::vector<Text> reply;
    std::size_t valueBytes = 0;
    std::size_t valueCount = 0;
    const auto endReply = [&] {
        store.TakeReplyCookies(reply, host, now);
        FUZZ_CHECK(store.Size() <= CookieStore::kMaxCookies);
        for (const std::string_view anyHost : kHosts) {
            CheckHeader(store.CookieHeader(anyHost, path), valueBytes, valueCount);
        }
        reply.clear();
        if (now < latest) {
            now += step;
        }
        store.RemoveExpired(now);
    };
    while (!input.Rest().empty()) {
        const std::size_t length = input.TakeByte() | (std::size_t{input.TakeByte()} << 8);
        if (length == 0) {
            endReply();
            continue;
        }
        const std::string_view value = input.TakeFront(length);
        CheckParsed(value, now);
        reply.emplace_back(value);
        valueBytes += value.size();
        ++valueCount;
    }
    endReply();
    return 0;
}
