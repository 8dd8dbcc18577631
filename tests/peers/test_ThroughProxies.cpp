#include "sending/GatewayExchange.h"
#include "sending/net/NetworkDialing.h"
#include "tests/peers/PeerDaemons.h"
#include "tests/peers/ProxyKinds.h"
#include "tests/peers/RawClient.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/PostOutcome.h"

#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <thread>

namespace httpsms {
namespace {

using std::chrono::milliseconds;

const ProxyAccount kAccount{"peeruser", "fake-peer-secret"};

const Text kOkReply = "HTTP/1.1 200 OK\r\nContent-Length: 6\r\nConnection: close\r\n\r\n0:sent";

// Both proxies are started once for the suite, each in front of a loopback
// origin that a test scripts and whose received bytes it reads.
class ThroughProxyTest : public testing::TestWithParam<Proxy> {
  protected:
    static void SetUpTestSuite() {
        StartOne(Proxy::Tinyproxy, [] { return StartTinyproxy(kAccount); });
        StartOne(Proxy::Squid, [] { return StartSquid(kAccount); });
    }
    static void TearDownTestSuite() { s_proxies.clear(); }

    void SetUp() override {
        ASSERT_TRUE(s_proxies[GetParam()]) << s_startErrors[GetParam()];
        ASSERT_TRUE(s_proxies[GetParam()]->Running()) << s_proxies[GetParam()]->LogTail();
    }

    PeerDaemon& Daemon() { return *s_proxies[GetParam()]; }

    // The daemon may log a request a moment after its reply; waits up to
    // 10 s for `expected` requests for `path`, a path no other test posts
    // to, then gives how many are logged.
    std::size_t LoggedRequestsSettleAt(const std::string& path, std::size_t expected) {
        const std::string requestPath = "/" + path + " ";
        const auto deadline = std::chrono::steady_clock::now() + milliseconds{10000};
        while (Daemon().LoggedRequests(requestPath) < expected &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(milliseconds{10});
        }
        return Daemon().LoggedRequests(requestPath);
    }

    // An exchange whose gateway is `origin`, through the proxy under test.
    std::unique_ptr<GatewayExchange> ExchangeVia(const LoopbackServer& origin,
                                                 const ProxyAccount& account = kAccount,
                                                 milliseconds readTimeout = milliseconds{10000},
                                                 const std::string& path = "api/send") {
        ExchangeSettings settings;
        settings.sendAddress = origin.Url("/" + path);
        settings.readTimeout = readTimeout;
        settings.connectTimeout = milliseconds{10000};
        settings.idleSlice = milliseconds{20};
        settings.connectSlice = milliseconds{20};
        auto exchange = std::make_unique<GatewayExchange>(settings, MakeNetworkDialer(settings));
        exchange->ApplyProxy("127.0.0.1", Daemon().Port(), account.userName, account.password);
        return exchange;
    }

    // The proxy's own first reply line to a post with these credentials, as
    // a bare client sees it.
    std::string ProxyStatusLineFor(int originPort, const ProxyAccount& account,
                                   const std::string& body, const std::string& path = "api/send");

  private:
    static void StartOne(Proxy proxy, const std::function<std::unique_ptr<PeerDaemon>()>& start) {
        try {
            s_proxies[proxy] = start();
        } catch (const std::exception& error) {
            s_startErrors[proxy] = error.what();
        }
    }

    static inline std::map<Proxy, std::unique_ptr<PeerDaemon>> s_proxies;
    static inline std::map<Proxy, std::string> s_startErrors;
};

INSTANTIATE_TEST_SUITE_P(Proxies, ThroughProxyTest, testing::Values(Proxy::Tinyproxy, Proxy::Squid),
                         ProxyName);

std::string ThroughProxyTest::ProxyStatusLineFor(int originPort, const ProxyAccount& account,
                                                 const std::string& body, const std::string& path) {
    const std::string origin = "127.0.0.1:" + std::to_string(originPort);
    std::string request = "POST http://" + origin + "/" + path + " HTTP/1.1\r\nHost: " + origin +
                          "\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                          "Content-Length: " +
                          std::to_string(body.size()) + "\r\n";
    request += ProxyAuthorizationLine(account);
    request += "Connection: close\r\n\r\n" + body;
    return FirstLine(ExchangeRaw(Daemon().Port(), request, milliseconds{5000}));
}

// The body goes through byte for byte, every field form-encoded; the origin
// sees the gateway's Host and never the proxy's credentials.
TEST_P(ThroughProxyTest, RequestReachesTheOriginAsSentAndTheReplyComesBack) {
    LoopbackServer origin({ScriptedExchange(kOkReply)});
    auto exchange = ExchangeVia(origin);
    PostInput input;
    input.userName = "us er&1";
    input.password = "p=w+d%";
    input.number = "+886 912";
    input.message = "\xA4\xA4\xA4\xE5 OK\r\n1+1=2 & 50%"; // 中文 OK
    const PostOutcome outcome = Post(*exchange, input);

    EXPECT_EQ(outcome.failure, "") << Daemon().LogTail();
    EXPECT_EQ(outcome.replyText, "0:sent");
    ASSERT_EQ(origin.Requests().size(), 1u);
    const ReceivedRequest received = ReceivedRequest::Parse(origin.Requests()[0]);
    EXPECT_EQ(received.requestLine.substr(0, 19), "POST /api/send HTTP");
    EXPECT_EQ(received.Values("Host"),
              std::vector<Text>{"127.0.0.1:" + std::to_string(origin.Port())});
    EXPECT_EQ(received.Values("Content-Type"),
              std::vector<Text>{"application/x-www-form-urlencoded"});
    EXPECT_TRUE(received.Values("Proxy-Authorization").empty());
    // Compared without printing: the body holds the (fake) password.
    EXPECT_TRUE(received.body ==
                "CID=us+er%261&CPW=p%3Dw%2Bd%25&N=%2B886+912&M=%A4%A4%A4%E5+OK%0D%0A1%2B1%3D2+%26+"
                "50%25");
}

TEST_P(ThroughProxyTest, CookieSetByTheOriginReturnsOnTheNextRequest) {
    LoopbackServer origin({ScriptedExchange("HTTP/1.1 200 OK\r\nSet-Cookie: sid=abc123; Path=/\r\n"
                                            "Content-Length: 4\r\nConnection: close\r\n\r\n1:ok"),
                           ScriptedExchange(kOkReply)});
    auto exchange = ExchangeVia(origin);
    ASSERT_EQ(Post(*exchange).failure, "") << Daemon().LogTail();
    ASSERT_EQ(Post(*exchange).failure, "") << Daemon().LogTail();

    const auto requests = origin.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(ReceivedRequest::Parse(requests[0]).Values("Cookie").empty());
    EXPECT_EQ(ReceivedRequest::Parse(requests[1]).Values("Cookie"),
              std::vector<Text>{"sid=abc123"});
}

// Proxies re-frame what they pass on (squid chunks a reply that ends with
// the connection, for instance); the reply text is the same every way.
TEST_P(ThroughProxyTest, ReplyTextComesBackWhateverTheFraming) {
    const Text replies[] = {
        "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\n0:sent",
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n0:\r\n4\r\nsent\r\n0\r\n\r\n",
        "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n0:sent",
        "HTTP/1.0 200 OK\r\n\r\n0:sent",
    };
    for (const Text& reply : replies) {
        SCOPED_TRACE(reply);
        LoopbackServer origin({ScriptedExchange(reply)});
        auto exchange = ExchangeVia(origin);
        const PostOutcome outcome = Post(*exchange);
        EXPECT_EQ(outcome.failure, "") << Daemon().LogTail();
        EXPECT_EQ(outcome.replyText, "0:sent");
    }
}

// With the gateway down, the failure is the proxy's own report of it.
TEST_P(ThroughProxyTest, UnreachableGatewayFailsWithTheProxysStatusLine) {
    std::optional<LoopbackServer> gone(std::in_place);
    const int port = gone->Port();
    const Text sendAddress = gone->Url("/api/send");
    gone.reset(); // nothing listens on its port any more
    ExchangeSettings settings;
    settings.sendAddress = sendAddress;
    settings.readTimeout = milliseconds{10000};
    settings.idleSlice = milliseconds{20};
    GatewayExchange exchange = MakeNetworkExchange(settings);
    exchange.ApplyProxy("127.0.0.1", Daemon().Port(), kAccount.userName, kAccount.password);

    const PostOutcome outcome = Post(exchange);
    const std::string expected = ProxyStatusLineFor(port, kAccount, "CID=user&CPW=x&N=1&M=m");
    ASSERT_EQ(expected.substr(0, 10), "HTTP/1.1 5") << expected;
    EXPECT_EQ(outcome.failure, expected);
    EXPECT_EQ(outcome.replyText, "");
}

// A proxy's error after it forwarded the whole request (the gateway reset
// the connection: squid answers 502, tinyproxy closes) does not show that the
// gateway did not take it; a 4xx the proxy passes on does.
TEST_P(ThroughProxyTest, AProxysErrorAfterForwardingLeavesTheOutcomeUnsure) {
    struct Row {
        const char* name;
        ScriptedExchange origin;
        PostProgress progress;
    };
    const Row rows[] = {
        {"the gateway resets after the request", ScriptedExchange("", AfterSend::Reset),
         PostProgress::RequestWritten},
        {"the gateway refuses with 404",
         ScriptedExchange("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: "
                          "close\r\n\r\n"),
         PostProgress::Answered},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LoopbackServer origin({row.origin});
        auto exchange = ExchangeVia(origin);
        const PostOutcome outcome = Post(*exchange);
        EXPECT_NE(outcome.failure, "") << Daemon().LogTail();
        EXPECT_EQ(exchange->LastPostProgress(), row.progress) << outcome.failure;
        ASSERT_EQ(origin.Requests().size(), 1u);
        EXPECT_TRUE(ReceivedRequest::Parse(origin.Requests()[0]).body.ends_with("&M=hello"));
    }
}

// The failure is the proxy's own status line as it sends it, nothing reaches
// the origin and nothing is retried. Both answer before they have read the
// body; with a body of some size tinyproxy's reset then breaks the write,
// while squid stops reading and lets the write run into its time limit.
TEST_P(ThroughProxyTest, RefusedCredentialsFailWithTheProxysStatusLine) {
    struct Row {
        const char* name;
        ProxyAccount account;
        std::size_t messageSize;
    };
    const Row rows[] = {
        {"no credentials", {"", ""}, 5},
        {"wrong password", {kAccount.userName, "not-the-fake-secret"}, 5},
        {"unknown user", {"someone", kAccount.password}, 5},
        {"wrong password, large body", {kAccount.userName, "not-the-fake-secret"}, 4 << 20},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LoopbackServer origin;
        // Squid logs a path without its query, so the row is told by its path.
        const std::string path = "api/send/refused-row-" + std::to_string(&row - rows);
        PostInput input;
        input.message = Text(row.messageSize, 'm');
        const std::string expected =
            ProxyStatusLineFor(origin.Port(), row.account, "CID=user&CPW=x&N=1&M=m", path);
        ASSERT_EQ(expected.substr(0, 7), "HTTP/1.");
        // Tinyproxy refuses a known user's wrong password with 401.
        ASSERT_TRUE(expected.find(" 407 ") != std::string::npos ||
                    expected.find(" 401 ") != std::string::npos)
            << expected;

        auto exchange = ExchangeVia(origin, row.account, milliseconds{1000}, path);
        const PostOutcome outcome = Post(*exchange, input);
        EXPECT_EQ(outcome.failure, expected) << Daemon().LogTail();
        EXPECT_EQ(outcome.replyText, "");
        EXPECT_EQ(origin.ConnectionCount(), 0u);
        exchange->DropConnection();
        // The probe and the post: one request each, logged once they end.
        EXPECT_EQ(LoggedRequestsSettleAt(path, 2), 2u) << Daemon().LogTail();
    }
    // Still serving: a post with the right credentials goes through.
    LoopbackServer origin({ScriptedExchange(kOkReply)});
    EXPECT_EQ(Post(*ExchangeVia(origin)).replyText, "0:sent");
}

} // namespace
} // namespace httpsms
