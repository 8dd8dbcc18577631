#include "sending/http/RequestHead.h"

#include <gtest/gtest.h>

namespace httpsms {
namespace {

const Text kFixedLines = "Content-Type: application/x-www-form-urlencoded\r\n";
const Text kClientLines = "Accept: text/html, */*\r\n"
                          "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n";

struct HeadCase {
    const char* name;
    const char* address;
    std::size_t contentLength;
    bool throughProxy;
    Text proxyUserName;
    Text proxyPassword; // all fake
    Text cookieHeader;
    Text head;
};

const HeadCase kHeadCases[] = {
    {"direct: the five headers in order", "http://sms.example/api/send?v=2", 83, false, "", "", "",
     "POST /api/send?v=2 HTTP/1.1\r\n" + kFixedLines + "Content-Length: 83\r\n" +
         "Host: sms.example\r\n" + kClientLines + "\r\n"},
    {"Host names a port other than 80, Cookie last", "http://127.0.0.1:18080/send", 0, false, "",
     "", "SID=abc; lang=tw",
     "POST /send HTTP/1.1\r\n" + kFixedLines + "Content-Length: 0\r\n" +
         "Host: 127.0.0.1:18080\r\n" + kClientLines + "Cookie: SID=abc; lang=tw\r\n\r\n"},
    {"through a proxy with credentials", "http://sms.example/api/send?v=2", 83, true, "Aladdin",
     "open sesame", "SID=abc",
     "POST http://sms.example:80/api/send?v=2 HTTP/1.1\r\n" + kFixedLines +
         "Content-Length: 83\r\nHost: sms.example\r\n" + kClientLines +
         "Proxy-Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\nCookie: SID=abc\r\n\r\n"},
    {"credentials go to no gateway directly", "http://sms.example/api/send?v=2", 83, false, "user",
     "fake-secret", "",
     "POST /api/send?v=2 HTTP/1.1\r\n" + kFixedLines + "Content-Length: 83\r\n" +
         "Host: sms.example\r\n" + kClientLines + "\r\n"},
    {"a proxy password without a user name is not sent", "http://sms.example/api/send?v=2", 83,
     true, "", "fake-secret", "",
     "POST http://sms.example:80/api/send?v=2 HTTP/1.1\r\n" + kFixedLines +
         "Content-Length: 83\r\nHost: sms.example\r\n" + kClientLines + "\r\n"},
};

TEST(BuildRequestHeadTest, WritesTheFixedHeadersInTheirOrder) {
    for (const HeadCase& row : kHeadCases) {
        SCOPED_TRACE(row.name);
        RequestHeadFields fields;
        fields.gateway = ParseUrl(row.address);
        fields.contentLength = row.contentLength;
        fields.throughProxy = row.throughProxy;
        fields.proxyUserName = row.proxyUserName;
        fields.proxyPassword = row.proxyPassword;
        fields.cookieHeader = row.cookieHeader;
        const Text head(BuildRequestHead(fields).View());
        if (row.proxyPassword.empty()) {
            EXPECT_EQ(head, row.head);
        } else {
            // The head may carry a password: compare without printing it.
            EXPECT_TRUE(head == row.head);
        }
    }
}

} // namespace
} // namespace httpsms
