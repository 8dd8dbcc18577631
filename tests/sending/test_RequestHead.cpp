#include "sending/http/RequestHead.h"

#include <gtest/gtest.h>

namespace httpsms {
namespace {

RequestHeadFields DirectFields() {
    RequestHeadFields fields;
    fields.gateway = ParseUrl("http://sms.example/api/send?v=2");
    fields.contentLength = 83;
    return fields;
}

TEST(BuildRequestHeadTest, DirectRequestHasTheFiveHeadersInOrder) {
    EXPECT_EQ(BuildRequestHead(DirectFields()),
              "POST /api/send?v=2 HTTP/1.1\r\n"
              "Content-Type: application/x-www-form-urlencoded\r\n"
              "Content-Length: 83\r\n"
              "Host: sms.example\r\n"
              "Accept: text/html, */*\r\n"
              "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
              "\r\n");
}

TEST(BuildRequestHeadTest, HostNamesAPortOtherThan80) {
    RequestHeadFields fields = DirectFields();
    fields.gateway = ParseUrl("http://127.0.0.1:18080/send");
    fields.contentLength = 0;
    fields.cookieHeader = "SID=abc; lang=tw";
    EXPECT_EQ(BuildRequestHead(fields), "POST /send HTTP/1.1\r\n"
                                        "Content-Type: application/x-www-form-urlencoded\r\n"
                                        "Content-Length: 0\r\n"
                                        "Host: 127.0.0.1:18080\r\n"
                                        "Accept: text/html, */*\r\n"
                                        "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
                                        "Cookie: SID=abc; lang=tw\r\n"
                                        "\r\n");
}

TEST(BuildRequestHeadTest, ThroughProxyWithCredentials) {
    RequestHeadFields fields = DirectFields();
    fields.throughProxy = true;
    fields.proxyUserName = "Aladdin";
    fields.proxyPassword = "open sesame"; // fake
    fields.cookieHeader = "SID=abc";
    const Text expected = "POST http://sms.example:80/api/send?v=2 HTTP/1.1\r\n"
                          "Content-Type: application/x-www-form-urlencoded\r\n"
                          "Content-Length: 83\r\n"
                          "Host: sms.example\r\n"
                          "Accept: text/html, */*\r\n"
                          "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
                          "Proxy-Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n"
                          "Cookie: SID=abc\r\n"
                          "\r\n";
    // The head carries a password: compare without printing it.
    EXPECT_TRUE(BuildRequestHead(fields) == expected);
}

TEST(BuildRequestHeadTest, CredentialsOnlyGoToAProxyAndOnlyWithAUserName) {
    RequestHeadFields direct = DirectFields();
    direct.proxyUserName = "user";
    direct.proxyPassword = "fake-secret";
    EXPECT_EQ(BuildRequestHead(direct).find("Proxy-Authorization"), Text::npos);
    EXPECT_EQ(BuildRequestHead(direct).find("fake-secret"), Text::npos);

    RequestHeadFields noUser = DirectFields();
    noUser.throughProxy = true;
    noUser.proxyPassword = "fake-secret";
    EXPECT_EQ(BuildRequestHead(noUser), "POST http://sms.example:80/api/send?v=2 HTTP/1.1\r\n"
                                        "Content-Type: application/x-www-form-urlencoded\r\n"
                                        "Content-Length: 83\r\n"
                                        "Host: sms.example\r\n"
                                        "Accept: text/html, */*\r\n"
                                        "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
                                        "\r\n");
}

} // namespace
} // namespace httpsms
