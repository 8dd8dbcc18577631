/*
 * Checks ParseUrl, HostHeaderValue and AbsoluteTarget against two tables of addresses, one that
 * must parse and one that must be refused. Each row becomes its own googletest case: the row
 * reaches the test body through GetParam, and the lambda at the end of the table turns its name
 * into the test's name. Good rows compare the parsed parts and both rebuilt strings; bad rows need
 * a Failure whose message contains a given fragment.
 */
#include "sending/http/Url.h"

#include <gtest/gtest.h>

namespace httpsms {
namespace {

// One address and what must come out of it. The scheme stands last because it has a default: the
// http rows end before it, and only the https rows name it.
struct UrlCase {
    const char* name;
    const char* address;
    Text host;
    int port;
    Text path;
    Text hostHeader;
    Text absoluteTarget;
    Text scheme = "http";
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// UrlCase; without it a failing row would be printed as raw bytes.
void PrintTo(const UrlCase& c, std::ostream* out) {
    *out << c.name;
}

class ParseUrlTest : public testing::TestWithParam<UrlCase> {};

TEST_P(ParseUrlTest, TakesTheAddressApart) {
    const UrlCase& c = GetParam();
    const Url url = ParseUrl(c.address);
    EXPECT_EQ(url.scheme, c.scheme);
    EXPECT_EQ(url.host, c.host);
    EXPECT_EQ(url.port, c.port);
    EXPECT_EQ(url.path, c.path);
    // The two strings treat the port differently. The Host value leaves out the scheme's default
    // port, so http on 80 gives "h.example" but http on 443 gives "h.example:443"; the absolute
    // target names the port in both cases.
    EXPECT_EQ(HostHeaderValue(url), c.hostHeader);
    EXPECT_EQ(AbsoluteTarget(url), c.absoluteTarget);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, ParseUrlTest,
    testing::Values(UrlCase{"HostOnly", "http://sms.example", "sms.example", 80, "/", "sms.example",
                            "http://sms.example:80/"},
                    UrlCase{"PathAndQuery", "http://sms.example/api/send.asp?x=1&y", "sms.example",
                            80, "/api/send.asp?x=1&y", "sms.example",
                            "http://sms.example:80/api/send.asp?x=1&y"},
                    UrlCase{"ExplicitPort", "http://127.0.0.1:8080/send", "127.0.0.1", 8080,
                            "/send", "127.0.0.1:8080", "http://127.0.0.1:8080/send"},
                    UrlCase{"ExplicitPort80", "http://h.example:80/", "h.example", 80, "/",
                            "h.example", "http://h.example:80/"},
                    UrlCase{"QueryWithoutPath", "http://h.example:81?a=b", "h.example", 81, "/?a=b",
                            "h.example:81", "http://h.example:81/?a=b"},
                    UrlCase{"FragmentDropped", "http://h.example/p#top", "h.example", 80, "/p",
                            "h.example", "http://h.example:80/p"},
                    UrlCase{"SchemeInUpperCase", "HTTP://h.example/", "h.example", 80, "/",
                            "h.example", "http://h.example:80/"},
                    UrlCase{"HighestPort", "http://h.example:65535", "h.example", 65535, "/",
                            "h.example:65535", "http://h.example:65535/"},
                    UrlCase{"Https", "HTTPS://h.example/send", "h.example", 443, "/send",
                            "h.example", "https://h.example:443/send", "https"},
                    UrlCase{"HttpsOnAnotherPort", "https://127.0.0.1:8443", "127.0.0.1", 8443, "/",
                            "127.0.0.1:8443", "https://127.0.0.1:8443/", "https"},
                    UrlCase{"HttpOnPort443", "http://h.example:443/", "h.example", 443, "/",
                            "h.example:443", "http://h.example:443/"}),
    [](const auto& testCase) { return testCase.param.name; });

struct BadUrlCase {
    const char* name;
    std::string address;
    const char* reason; // part of the message that says what is wrong
};

void PrintTo(const BadUrlCase& c, std::ostream* out) {
    *out << c.name;
}

class ParseUrlFailureTest : public testing::TestWithParam<BadUrlCase> {};

TEST_P(ParseUrlFailureTest, FailsWithAClearMessage) {
    try {
        ParseUrl(GetParam().address);
        // Reached only when ParseUrl returns. An exception of another type passes the handler
        // below, and googletest reports it as a failure too.
        FAIL() << "no failure";
    } catch (const Failure& failure) {
        EXPECT_NE(failure.Message().find(GetParam().reason), Text::npos) << failure.Message();
    }
}

// The port rows surround the valid range: 0 and 65536 must fail where 65535 passes in the table
// above, and the twenty-digit one is too large even for 64 bits.
INSTANTIATE_TEST_SUITE_P(
    Addresses, ParseUrlFailureTest,
    testing::Values(BadUrlCase{"Empty", "", "http://"},
                    BadUrlCase{"NoScheme", "sms.example/send", "http://"},
                    BadUrlCase{"EmptyScheme", "://sms.example/send", "http://"},
                    BadUrlCase{"Ftp", "ftp://sms.example/", "only \"http\""},
                    BadUrlCase{"NoHost", "http:///send", "no host"},
                    BadUrlCase{"NoHostButPort", "http://:80/", "no host"},
                    BadUrlCase{"EmptyPort", "http://h.example:/", "port"},
                    BadUrlCase{"PortZero", "http://h.example:0/", "port"},
                    BadUrlCase{"PortTooLarge", "http://h.example:65536/", "port"},
                    BadUrlCase{"PortNotANumber", "http://h.example:8o/", "port"},
                    BadUrlCase{"PortWithSign", "http://h.example:+80/", "port"},
                    BadUrlCase{"HugePort", "http://h.example:99999999999999999999/", "port"},
                    BadUrlCase{"UserInformation", "http://u:p@h.example/", "user information"},
                    BadUrlCase{"Ipv6", "http://[::1]:80/", "IPv6"},
                    BadUrlCase{"BlankInPath", "http://h.example/a b", "blank"},
                    BadUrlCase{"LineBreakInPath", "http://h.example/a\r\nX: y", "control"},
                    BadUrlCase{"NulInHost", std::string("http://h\0.example/", 18), "control"}),
    [](const auto& testCase) { return testCase.param.name; });

} // namespace
} // namespace httpsms
