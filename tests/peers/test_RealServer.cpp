#include "sending/GatewayExchange.h"
#include "sending/net/NetworkDialing.h"
#include "tests/peers/PeerDaemons.h"
#include "tests/support/PostOutcome.h"

#include <gtest/gtest.h>

namespace httpsms {
namespace {

using std::chrono::milliseconds;

// nginx on loopback as the gateway, started once for the suite.
class RealServerTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        try {
            s_nginx = StartNginx();
        } catch (const std::exception& error) {
            s_startError = error.what();
        }
    }
    static void TearDownTestSuite() { s_nginx.reset(); }

    void SetUp() override { ASSERT_TRUE(s_nginx) << s_startError; }

    static ExchangeSettings SettingsFor(const char* path) {
        ExchangeSettings settings;
        settings.sendAddress = "http://127.0.0.1:" + std::to_string(s_nginx->Port()) + path;
        settings.readTimeout = milliseconds{10000};
        settings.connectTimeout = milliseconds{10000};
        settings.idleSlice = milliseconds{20};
        settings.connectSlice = milliseconds{20};
        return settings;
    }

    static inline std::unique_ptr<PeerDaemon> s_nginx;
    static inline std::string s_startError;
};

TEST_F(RealServerTest, RepliesGiveThePartsOutcome) {
    struct Row {
        const char* path;
        Text failure;
        Text replyText;
    };
    const Row rows[] = {
        {"/ok", "", kNginxOkBody},
        {"/chunked", "", kNginxChunkedBody},
        // A redirect is never followed: nginx sees the one request only.
        {"/moved", "HTTP/1.1 302 Moved Temporarily", ""},
        {"/missing", "HTTP/1.1 404 Not Found", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        const NginxCounters before = ReadNginxCounters(*s_nginx);
        GatewayExchange exchange = MakeNetworkExchange(SettingsFor(row.path));
        const PostOutcome outcome = Post(exchange);
        EXPECT_EQ(outcome.failure, row.failure) << s_nginx->LogTail();
        EXPECT_EQ(outcome.replyText, row.replyText);
        exchange.DropConnection();
        EXPECT_FALSE(exchange.ConnectionOpen());
        // One request on one connection, besides the status page's own.
        const NginxCounters after = ReadNginxCounters(*s_nginx);
        EXPECT_EQ(after.requests - before.requests, 2);
        EXPECT_EQ(after.accepted - before.accepted, 2);
    }
}

// nginx keeps the connection alive, so it stays open after the reply; the
// next post still goes out on a connection of its own.
TEST_F(RealServerTest, KeptAliveConnectionIsNotReused) {
    const NginxCounters before = ReadNginxCounters(*s_nginx);
    GatewayExchange exchange = MakeNetworkExchange(SettingsFor("/ok"));
    ASSERT_EQ(Post(exchange).failure, "");
    EXPECT_TRUE(exchange.ConnectionOpen());
    const PostOutcome second = Post(exchange);
    EXPECT_EQ(second.failure, "");
    EXPECT_EQ(second.replyText, kNginxOkBody);
    exchange.DropConnection();
    EXPECT_FALSE(exchange.ConnectionOpen());
    EXPECT_EQ(ReadNginxCounters(*s_nginx).accepted - before.accepted, 3);
}

} // namespace
} // namespace httpsms
