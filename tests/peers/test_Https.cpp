#include "sending/GatewayExchange.h"
#include "sending/net/NetworkDialing.h"
#include "tests/peers/PeerDaemons.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/PostOutcome.h"

#include <gtest/gtest.h>
#include <openssl/ssl.h>
#include <thread>

namespace httpsms {
namespace {

using std::chrono::milliseconds;

// nginx over TLS on loopback as the gateway, with the test CA trusted;
// started once for the suite.
class HttpsTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        try {
            s_origins = StartNginxTls(SharedTestCertificates());
        } catch (const std::exception& error) {
            s_startError = error.what();
        }
    }
    static void TearDownTestSuite() { s_origins.nginx.reset(); }

    void SetUp() override { ASSERT_TRUE(s_origins.nginx) << s_startError; }

    static ExchangeSettings SettingsFor(const std::string& host, int port, const char* path) {
        ExchangeSettings settings;
        settings.sendAddress = "https://" + host + ":" + std::to_string(port) + path;
        settings.trustedCertificates = SharedTestCertificates().TrustedPem();
        settings.readTimeout = milliseconds{10000};
        settings.connectTimeout = milliseconds{10000};
        settings.idleSlice = milliseconds{20};
        settings.connectSlice = milliseconds{20};
        return settings;
    }

    static PeerDaemon& Nginx() { return *s_origins.nginx; }

    static inline NginxTlsOrigins s_origins;
    static inline std::string s_startError;
};

TEST_F(HttpsTest, RepliesGiveThePartsOutcome) {
    struct Row {
        const char* host;
        const char* path;
        Text failure;
        Text replyText;
    };
    const Row rows[] = {
        {"localhost", "/ok", "", kNginxOkBody},
        {"127.0.0.1", "/ok", "", kNginxOkBody},
        {"localhost", "/chunked", "", kNginxChunkedBody},
        {"localhost", "/moved", "HTTP/1.1 302 Moved Temporarily", ""},
        {"localhost", "/missing", "HTTP/1.1 404 Not Found", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.host) + row.path);
        GatewayExchange exchange =
            MakeNetworkExchange(SettingsFor(row.host, s_origins.good, row.path));
        const PostOutcome outcome = Post(exchange);
        EXPECT_EQ(outcome.failure, row.failure) << Nginx().LogTail();
        EXPECT_EQ(outcome.replyText, row.replyText);
        exchange.DropConnection();
        EXPECT_FALSE(exchange.ConnectionOpen());
    }
}

// The request inside TLS is the direct one, the Host without the port only
// when it is 443; the second post opens a connection of its own and resumes
// the first one's session. Its path is this test's own, so what nginx logs
// of other tests, however late, is not counted.
TEST_F(HttpsTest, RequestGoesOutAsForAPlainGatewayAndResumesTheSession) {
    GatewayExchange exchange =
        MakeNetworkExchange(SettingsFor("localhost", s_origins.good, "/ok?resumes=1"));
    ASSERT_EQ(Post(exchange).failure, "") << Nginx().LogTail();
    EXPECT_TRUE(exchange.ConnectionOpen());
    ASSERT_EQ(Post(exchange).failure, "") << Nginx().LogTail();
    exchange.DropConnection();

    const auto seen = WaitForNginxTlsRequests(Nginx(), "POST /ok?resumes=1 HTTP/1.1", 2);
    ASSERT_EQ(seen.size(), 2u) << Nginx().LogTail();
    for (const NginxSeenRequest& one : seen) {
        EXPECT_EQ(one.host, "localhost:" + std::to_string(s_origins.good));
        EXPECT_EQ(one.proxyAuthorization, "");
        EXPECT_TRUE(one.protocol == "TLSv1.3" || one.protocol == "TLSv1.2") << one.protocol;
    }
    EXPECT_FALSE(seen[0].resumed);
    EXPECT_TRUE(seen[1].resumed);
}

TEST_F(HttpsTest, UntrustedPeersFailWithTheVerificationMessage) {
    struct Row {
        const char* name;
        const char* host;
        int port;
        Text failure;
    };
    const Row rows[] = {
        {"self-signed", "localhost", s_origins.selfSigned,
         "Certificate verification failed: Self-signed certificate."},
        {"expired", "localhost", s_origins.expired,
         "Certificate verification failed: Certificate has expired."},
        {"not yet valid", "localhost", s_origins.notYetValid,
         "Certificate verification failed: Certificate is not yet valid."},
        {"another name", "localhost", s_origins.otherName,
         "Certificate verification failed: Hostname mismatch."},
        {"another address", "127.0.0.1", s_origins.otherName,
         "Certificate verification failed: IP address mismatch."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GatewayExchange exchange = MakeNetworkExchange(SettingsFor(row.host, row.port, "/ok"));
        const PostOutcome outcome = Post(exchange);
        EXPECT_EQ(outcome.failure, row.failure) << Nginx().LogTail();
        EXPECT_EQ(outcome.replyText, "");
        exchange.DropConnection();
    }
    // Not one request went out to a peer that failed the check.
    for (const NginxSeenRequest& seen : ReadNginxTlsRequests(Nginx())) {
        EXPECT_EQ(seen.port, s_origins.good) << seen.requestLine;
    }
}

// Some hosts build OpenSSL without the old protocols; their nginx then
// cannot be such a peer at all.
TEST_F(HttpsTest, APeerOfOnlyTls10And11IsRefused) {
    const std::string noTls10 = WhyThisHostCannotSpeak(TLS1_VERSION, "TLS 1.0");
    const std::string noTls11 = WhyThisHostCannotSpeak(TLS1_1_VERSION, "TLS 1.1");
    if (!noTls10.empty() && !noTls11.empty()) {
        GTEST_SKIP() << noTls10 << " or TLS 1.1";
    }
    GatewayExchange exchange =
        MakeNetworkExchange(SettingsFor("localhost", s_origins.oldProtocols, "/ok"));
    const PostOutcome outcome = Post(exchange);
    EXPECT_EQ(outcome.failure, "TLS handshake failed: Tlsv1 alert protocol version.")
        << Nginx().LogTail();
    EXPECT_EQ(outcome.replyText, "");
    for (const NginxSeenRequest& seen : ReadNginxTlsRequests(Nginx())) {
        EXPECT_NE(seen.port, s_origins.oldProtocols) << seen.requestLine;
    }
}

// Without the test CA the system's store decides, and it knows no test CA.
TEST_F(HttpsTest, SystemStoreDoesNotTrustTheTestCa) {
    ExchangeSettings settings = SettingsFor("localhost", s_origins.good, "/ok");
    settings.trustedCertificates.clear();
    GatewayExchange exchange = MakeNetworkExchange(settings);
    EXPECT_EQ(Post(exchange).failure,
              "Certificate verification failed: Unable to get local issuer certificate.");
}

} // namespace
} // namespace httpsms
