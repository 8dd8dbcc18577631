/*
 * Feeds a cookie store the cookie texts of a reply through TakeReplyCookies, then looks at the
 * text CookieHeader builds for a host and path, or at the number of cookies held. The tests hand
 * in the time themselves, so expiry is checked by passing a later moment instead of waiting. The
 * fixture fixes the time and the usual host; tests that need another time or TLS call the store
 * directly.
 */
#include "sending/http/CookieStore.h"

#include <gtest/gtest.h>
#include <random>
#include <string>

namespace httpsms {
namespace {

using namespace std::chrono_literals;
using Clock = CookieStore::Clock;

const Clock::time_point kNow{std::chrono::seconds(1'800'000'000)}; // 2027-01-15
constexpr std::string_view kHost = "sms.korvane.example";

class CookieStoreTest : public testing::Test {
  protected:
    void Take(std::vector<Text> values, std::string_view host = kHost) {
        m_store.TakeReplyCookies(values, host, kNow);
    }
    Text HeaderFor(std::string_view path, std::string_view host = kHost) const {
        return m_store.CookieHeader(host, path);
    }

    CookieStore m_store;
};

// Only the first "=" splits name from value, so SID keeps "a1=b2==" whole.
TEST_F(CookieStoreTest, SendsNamesAndValuesBackAsReceived) {
    // Value with "=", quotes and code page 950 bytes (中文); blanks around trimmed.
    Take({"SID=a1=b2==", "  lang = \"zh-TW\" ; Path=/", "n\xa4\xa4=\xa4\xa4\xa4\xe5"});
    EXPECT_EQ(HeaderFor("/api/send"), "SID=a1=b2==; lang=\"zh-TW\"; n\xa4\xa4=\xa4\xa4\xa4\xe5");
    EXPECT_EQ(HeaderFor("/api/send", "SMS.Korvane.EXAMPLE"), HeaderFor("/api/send"));
}

TEST_F(CookieStoreTest, CookieWithoutDomainStaysWithItsHost) {
    Take({"SID=1"});
    EXPECT_EQ(HeaderFor("/"), "SID=1");
    EXPECT_EQ(HeaderFor("/", "www.sms.korvane.example"), "");
    EXPECT_EQ(HeaderFor("/", "korvane.example"), "");
    EXPECT_EQ(HeaderFor("/", "127.0.0.1"), "");
}

// The leading dot and the case of Domain do not matter. The last host ends in the same letters as
// the domain, but not after a dot, so it gets nothing.
TEST_F(CookieStoreTest, DomainCookieCoversTheDomainAndItsSubdomains) {
    Take({"A=1; Domain=.korvane.example", "B=2; domain=KORVANE.example"});
    EXPECT_EQ(HeaderFor("/"), "A=1; B=2");
    EXPECT_EQ(HeaderFor("/", "korvane.example"), "A=1; B=2");
    EXPECT_EQ(HeaderFor("/", "other.korvane.example"), "A=1; B=2");
    EXPECT_EQ(HeaderFor("/", "notkorvane.example"), "");
}

// A Domain that does not fit discards the whole cookie, not just the attribute. "vane.example"
// ends the host name but begins inside a label, and the www name lies below the host.
TEST_F(CookieStoreTest, DomainThatDoesNotCoverTheGatewayIsIgnored) {
    Take({"A=1; Domain=other.example", "B=2; Domain=vane.example",
          "C=3; Domain=www.sms.korvane.example"});
    EXPECT_EQ(m_store.Size(), 0u);
    Take({"D=4; Domain=0.0.1", "E=5; Domain=127.0.0.1"}, "127.0.0.1");
    EXPECT_EQ(HeaderFor("/", "127.0.0.1"), "E=5");
}

TEST_F(CookieStoreTest, PathMustBeginTheRequestPathAtASegment) {
    Take({"root=1", "api=2; Path=/api", "slash=3; Path=/api/", "deep=4; Path=/api/send",
          "ary=5; Path=/apiary", "other=6; Path=/web", "bad=7; Path=relative"});
    // Longer paths come first, and the query does not spoil the match. A missing path and one
    // without a leading slash both count as "/".
    EXPECT_EQ(HeaderFor("/api/send?to=1"), "deep=4; slash=3; api=2; root=1; bad=7");
    EXPECT_EQ(HeaderFor("/api"), "api=2; root=1; bad=7");
    EXPECT_EQ(HeaderFor("/apiary/x"), "ary=5; root=1; bad=7");
    EXPECT_EQ(HeaderFor("/"), "root=1; bad=7");
}

TEST_F(CookieStoreTest, EqualPathsKeepTheirOrderOfArrival) {
    Take({"z=1; Path=/a", "y=2; Path=/a", "x=3; Path=/A"});
    Take({"w=4; Path=/a"});
    // "/A" and "/a" are equal without regard to case; the paths of a header
    // are otherwise nested, so case only decides between equals.
    EXPECT_EQ(HeaderFor("/a/b"), "z=1; y=2; w=4");
    EXPECT_EQ(HeaderFor("/A/b"), "x=3");
}

TEST_F(CookieStoreTest, SecureOnlyOverTlsAndEmptyValuesNever) {
    Take({"s=1; Secure", "t=2; secure; Path=/", "empty=", "plain=3"});
    EXPECT_EQ(HeaderFor("/"), "plain=3");
    // TLS releases the two Secure cookies, but the empty one stays back even here.
    EXPECT_EQ(m_store.CookieHeader(kHost, "/", true), "s=1; t=2; plain=3");
}

// Name, domain and path together identify a cookie, and names respect case. The replacement keeps
// the old one's place, so SID=new still stands ahead of sid, which arrived before it.
TEST_F(CookieStoreTest, LaterCookieReplacesSameNameDomainAndPath) {
    Take({"SID=old", "SID=other-path; Path=/api", "sid=other-name"});
    Take({"SID=new"});
    EXPECT_EQ(m_store.Size(), 3u);
    EXPECT_EQ(HeaderFor("/api/send"), "SID=other-path; SID=new; sid=other-name");
    // An empty value also replaces the old one, and as empty values are not sent, SID disappears
    // from the header.
    Take({"SID="});
    EXPECT_EQ(HeaderFor("/"), "sid=other-name");
}

struct ExpiryCase {
    const char* name;
    const char* attributes;
    bool storedNow;
    bool storedAYearOn;
};

void PrintTo(const ExpiryCase& c, std::ostream* out) {
    *out << c.name;
}

// WithParamInterface is used because TestWithParam would bring in testing::Test a second time,
// beside the one from CookieStoreTest.
class CookieExpiryTest : public CookieStoreTest, public testing::WithParamInterface<ExpiryCase> {};

TEST_P(CookieExpiryTest, ExpiresByMaxAgeOrDate) {
    Take({Text("SID=1") + GetParam().attributes});
    m_store.RemoveExpired(kNow);
    EXPECT_EQ(m_store.Size(), GetParam().storedNow ? 1u : 0u);
    m_store.RemoveExpired(kNow + 24h * 366);
    EXPECT_EQ(m_store.Size(), GetParam().storedAYearOn ? 1u : 0u);
}

// The huge Max-Age must not wrap into the past, nor must the year 9999, which 64 bits of
// nanoseconds since 1970 cannot reach (they end in 2262). An unreadable attribute is ignored and
// leaves a session cookie. The last two rows list Expires and Max-Age in opposite orders, so
// Max-Age cannot win merely by its place.
INSTANTIATE_TEST_SUITE_P(
    Attributes, CookieExpiryTest,
    testing::Values(
        ExpiryCase{"Session", "", true, true},
        ExpiryCase{"MaxAgeAnHour", "; Max-Age=3600", true, false},
        ExpiryCase{"MaxAgeZero", "; Max-Age=0", false, false},
        ExpiryCase{"MaxAgeNegative", "; max-age=-5", false, false},
        ExpiryCase{"MaxAgeHuge", "; Max-Age=99999999999999999999999999", true, true},
        ExpiryCase{"MaxAgeNotANumber", "; Max-Age=12x", true, true},
        ExpiryCase{"ExpiresSoon", "; Expires=Sat, 16 Jan 2027 00:00:00 GMT", true, false},
        ExpiryCase{"ExpiresPast", "; expires=Sun, 06 Nov 1994 08:49:37 GMT", false, false},
        ExpiryCase{"ExpiresYear9999", "; Expires=Fri, 31 Dec 9999 23:59:59 GMT", true, true},
        ExpiryCase{"ExpiresUnreadable", "; Expires=someday", true, true},
        ExpiryCase{"MaxAgeWinsOverPastExpires",
                   "; Expires=Sun, 06 Nov 1994 08:49:37 GMT; Max-Age=60", true, false},
        ExpiryCase{"MaxAgeZeroWinsOverFutureExpires",
                   "; Max-Age=0; Expires=Fri, 31 Dec 9999 23:59:59 GMT", false, false}),
    [](const auto& testCase) { return testCase.param.name; });

// Nothing here calls RemoveExpired: taking a cookie that has already expired deletes its stored
// namesake at once.
TEST_F(CookieStoreTest, ExpiredCookieRemovesTheStoredOne) {
    Take({"SID=1", "keep=2"});
    Take({"SID=gone; Max-Age=0"});
    EXPECT_EQ(HeaderFor("/"), "keep=2");
    Take({"keep=x; Expires=Thu, 01 Jan 1970 00:00:00 GMT"});
    EXPECT_EQ(m_store.Size(), 0u);
}

// A line break in a value would start a header line of its own once sent back. The limit of 4096
// bytes applies to name and value separately: 4097 is refused, 4096 taken.
TEST_F(CookieStoreTest, RefusesCookiesThatCouldCorruptTheRequestHead) {
    const std::vector<Text> refused = {std::string("n=a\0b", 5),
                                       "n=a\rb",
                                       "n=a\nX-Injected: 1",
                                       "n=a\x01",
                                       "n=a\x7f",
                                       "n=a\tb",
                                       "n\x1f=v",
                                       "\x7fn=v",
                                       "noequals",
                                       "=value",
                                       " =value",
                                       "",
                                       ";",
                                       "=",
                                       "n=" + std::string(4097, 'v'),
                                       std::string(4097, 'n') + "=v"};
    Take(refused);
    EXPECT_EQ(m_store.Size(), 0u);
    Take({"n=" + std::string(4096, 'v'), std::string(4096, 'n') + "=v"});
    EXPECT_EQ(m_store.Size(), 2u);
}

TEST_F(CookieStoreTest, TakesAtMostFiftyCookiesFromOneReply) {
    std::vector<Text> values;
    for (int i = 0; i < 10000; ++i) {
        values.push_back("c" + std::to_string(i) + "=v; Path=/; Max-Age=3600");
    }
    Take(values);
    EXPECT_EQ(m_store.Size(), CookieStore::kMaxCookiesPerReply);
    EXPECT_NE(HeaderFor("/").find("c49=v"), Text::npos);
    EXPECT_EQ(HeaderFor("/").find("c50=v"), Text::npos);
}

// The good cookie is value 10001 and still gets in, because only accepted ones are counted.
TEST_F(CookieStoreTest, RefusedCookiesDoNotCountTowardsTheReplyLimit) {
    std::vector<Text> values(10000, "bad=\x01");
    values.push_back("good=1");
    Take(values);
    EXPECT_EQ(HeaderFor("/"), "good=1");
}

// One reply yields at most 50 cookies, so it takes four to overfill the store: 200 arrive, the 50
// of reply 0 go, and r1c0 to r3c49 remain. Equal paths keep their order of arrival, so the header
// begins with the oldest cookie left.
TEST_F(CookieStoreTest, FullStoreDropsItsOldestCookies) {
    for (int reply = 0; reply < 4; ++reply) {
        std::vector<Text> values;
        for (int i = 0; i < 50; ++i) {
            values.push_back("r" + std::to_string(reply) + "c" + std::to_string(i) + "=1");
        }
        Take(values);
    }
    EXPECT_EQ(m_store.Size(), CookieStore::kMaxCookies);
    const Text header = HeaderFor("/");
    EXPECT_EQ(header.find("r0c"), Text::npos);
    EXPECT_EQ(header.rfind("r1c0=1; ", 0), 0u) << header.substr(0, 40);
    EXPECT_NE(header.find("r3c49=1"), Text::npos);
}

TEST_F(CookieStoreTest, FullStoreDropsExpiredCookiesBeforeLiveOnes) {
    std::vector<Text> values;
    for (int i = 0; i < 50; ++i) {
        values.push_back("live" + std::to_string(i) + "=1");
    }
    Take(values);
    for (int reply = 0; reply < 2; ++reply) {
        values.clear();
        for (int i = 0; i < 50; ++i) {
            values.push_back("short" + std::to_string(reply) + "x" + std::to_string(i) +
                             "=1; Max-Age=10");
        }
        Take(values);
    }
    // The store is full with 50 live and 100 short-lived cookies. A minute later the 10-second
    // ones have run out, so making room removes all 100 and leaves 50 + 1 = 51. Dropping by age
    // alone would have cost live0, the oldest.
    m_store.TakeReplyCookies({"late=1"}, kHost, kNow + 1min);
    EXPECT_EQ(m_store.Size(), 51u);
    EXPECT_NE(HeaderFor("/").find("live0=1"), Text::npos);
}

TEST(CookieStoreFuzzTest, ArbitraryBytesNeverReachTheHeaderAsControlBytes) {
    std::mt19937 random(20261222);
    // The zero byte is built by count, since "\0" as a literal would give an empty string.
    const std::string pieces[] = {
        "=",    ";",    " ",      "\t",      "\r",       "\n",       std::string(1, '\0'),
        "\x7f", "\xa4", "Path=/", "Domain=", "Max-Age=", "Expires=", "Secure",
        "a",    "Z",    "9",      ",",       "\"",       "."};
    CookieStore store;
    for (int round = 0; round < 300; ++round) {
        std::vector<Text> values;
        for (int v = 0; v < 20; ++v) {
            Text value;
            const auto length = random() % 12;
            for (unsigned i = 0; i < length; ++i) {
                value += random() % 3 == 0 ? std::string(1, static_cast<char>(random() % 256))
                                           : pieces[random() % std::size(pieces)];
            }
            values.push_back(value);
        }
        store.TakeReplyCookies(values, kHost, kNow);
        store.RemoveExpired(kNow);
        ASSERT_LE(store.Size(), CookieStore::kMaxCookies);
        const Text header = store.CookieHeader(kHost, "/api/send");
        for (const char byte : header) {
            // Where char is signed, a byte such as 0xA4 would be negative and fail the comparison
            // with 0x20, although bytes from 0x80 up are allowed.
            const auto value = static_cast<unsigned char>(byte);
            ASSERT_TRUE(value >= 0x20 && value != 0x7F) << "round " << round;
        }
    }
}

} // namespace
} // namespace httpsms
