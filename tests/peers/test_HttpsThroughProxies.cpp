#include "sending/GatewayExchange.h"
#include "sending/net/NetworkDialing.h"
#include "tests/peers/PeerDaemons.h"
#include "tests/peers/ProxyKinds.h"
#include "tests/peers/RawClient.h"
#include "tests/support/PostOutcome.h"

#include <gtest/gtest.h>
#include <map>
#include <thread>

namespace httpsms {
namespace {

using std::chrono::milliseconds;

const ProxyAccount kAccount{"peeruser", "fake-peer-secret"};
const ProxyAccount kNoAccount{"", ""};

// Both proxies as CONNECT proxies, one of each with a login and one open,
// in front of nginx over TLS; all started once for the suite.
class HttpsThroughProxyTest : public testing::TestWithParam<Proxy> {
  protected:
    static void SetUpTestSuite() {
        try {
            s_origins = StartNginxTls(SharedTestCertificates());
            s_proxies[{Proxy::Tinyproxy, true}] = StartTinyproxy(kAccount);
            s_proxies[{Proxy::Tinyproxy, false}] = StartTinyproxy(kNoAccount);
            s_proxies[{Proxy::Squid, true}] = StartSquid(kAccount);
            s_proxies[{Proxy::Squid, false}] = StartSquid(kNoAccount);
        } catch (const std::exception& error) {
            s_startError = error.what();
        }
    }
    static void TearDownTestSuite() {
        s_proxies.clear();
        s_origins.nginx.reset();
    }

    void SetUp() override {
        ASSERT_TRUE(s_startError.empty()) << s_startError;
        for (const bool login : {true, false}) {
            ASSERT_TRUE(Daemon(login).Running()) << Daemon(login).LogTail();
        }
    }

    PeerDaemon& Daemon(bool login) { return *s_proxies[{GetParam(), login}]; }
    static PeerDaemon& Nginx() { return *s_origins.nginx; }

    std::string ProxyLog(bool login) {
        return ReadFileBytes(Daemon(login).Directory() /
                             (GetParam() == Proxy::Squid ? "access.log" : "tinyproxy.log"));
    }

    // How each proxy logs a CONNECT request (tinyproxy's every line begins
    // with "CONNECT", its level).
    std::string TunnelMark() const {
        return GetParam() == Proxy::Squid ? " CONNECT " + Authority() : "): CONNECT " + Authority();
    }

    // Every CONNECT this process sent through the proxy so far, the probes
    // included; once the proxy has logged each, a count is this test's own.
    std::size_t& TunnelsSent(bool login) { return s_tunnelsSent[{GetParam(), login}]; }

    // Proxies log a tunnel a moment after it ends; waits up to 10 s for
    // `expected` tunnels, then gives how many there are.
    std::size_t TunnelsSettleAt(bool login, std::size_t expected) {
        const std::string needle = TunnelMark();
        auto count = [&] {
            const std::string log = ProxyLog(login);
            std::size_t lines = 0;
            for (std::size_t at = log.find(needle); at != std::string::npos;
                 at = log.find(needle, at + 1)) {
                ++lines;
            }
            return lines;
        };
        const auto deadline = std::chrono::steady_clock::now() + milliseconds{10000};
        while (count() < expected && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(milliseconds{10});
        }
        return count();
    }

    std::unique_ptr<GatewayExchange> ExchangeVia(bool login, const ProxyAccount& account,
                                                 const char* path) {
        ExchangeSettings settings;
        settings.sendAddress = Authority() + path;
        settings.sendAddress.insert(0, "https://");
        settings.trustedCertificates = SharedTestCertificates().TrustedPem();
        settings.readTimeout = milliseconds{10000};
        settings.connectTimeout = milliseconds{10000};
        settings.idleSlice = milliseconds{20};
        settings.connectSlice = milliseconds{20};
        auto exchange = std::make_unique<GatewayExchange>(settings, MakeNetworkDialer(settings));
        exchange->ApplyProxy("127.0.0.1", Daemon(login).Port(), account.userName, account.password);
        return exchange;
    }

    static std::string Authority() { return "localhost:" + std::to_string(s_origins.good); }

    // The proxy's own first reply line to a CONNECT with these credentials,
    // as a bare client sees it.
    std::string ProxyStatusLineFor(const ProxyAccount& account) {
        std::string request =
            "CONNECT " + Authority() + " HTTP/1.1\r\nHost: " + Authority() + "\r\n";
        request += ProxyAuthorizationLine(account);
        request += "Connection: close\r\n\r\n";
        return FirstLine(ExchangeRaw(Daemon(true).Port(), request, milliseconds{5000}));
    }

    static inline NginxTlsOrigins s_origins;
    static inline std::map<std::pair<Proxy, bool>, std::unique_ptr<PeerDaemon>> s_proxies;
    static inline std::map<std::pair<Proxy, bool>, std::size_t> s_tunnelsSent;
    static inline std::string s_startError;
};

INSTANTIATE_TEST_SUITE_P(Proxies, HttpsThroughProxyTest,
                         testing::Values(Proxy::Tinyproxy, Proxy::Squid), ProxyName);

// The tunnel carries the direct request: nginx sees the origin-form request
// line and no Proxy-Authorization, the proxy sees the CONNECT and never the
// POST inside.
TEST_P(HttpsThroughProxyTest, TheTunnelCarriesTheDirectPost) {
    struct Row {
        const char* name;
        bool login;
        ProxyAccount account;
        const char* path;
        const char* replyText;
    };
    const Row rows[] = {
        {"open proxy, no credentials", false, kNoAccount, "/ok", kNginxOkBody},
        {"credentials", true, kAccount, "/ok", kNginxOkBody},
        {"credentials, chunked reply", true, kAccount, "/chunked", kNginxChunkedBody},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The row's own path, which no other post of the process takes.
        const std::string path = std::string(row.path) +
                                 "?via=" + testing::PrintToString(GetParam()) +
                                 "&row=" + std::to_string(&row - rows);
        auto exchange = ExchangeVia(row.login, row.account, path.c_str());
        const PostOutcome outcome = Post(*exchange);
        ++TunnelsSent(row.login);
        EXPECT_EQ(outcome.failure, "") << Daemon(row.login).LogTail() << Nginx().LogTail();
        EXPECT_EQ(outcome.replyText, row.replyText);
        exchange->DropConnection();

        const auto seen = WaitForNginxTlsRequests(Nginx(), "POST " + path + " HTTP/1.1", 1);
        ASSERT_EQ(seen.size(), 1u) << Nginx().LogTail();
        EXPECT_EQ(seen.back().host, Authority());
        EXPECT_EQ(seen.back().proxyAuthorization, "");
        EXPECT_EQ(TunnelsSettleAt(row.login, TunnelsSent(row.login)), TunnelsSent(row.login));
        EXPECT_EQ(ProxyLog(row.login).find("POST"), std::string::npos);
    }
}

// A refused CONNECT fails with the proxy's status line as it sends it;
// nothing is retried and nothing reaches nginx.
TEST_P(HttpsThroughProxyTest, ARefusedTunnelFailsWithTheProxysStatusLine) {
    struct Row {
        const char* name;
        ProxyAccount account;
    };
    const Row rows[] = {
        {"no credentials", kNoAccount},
        {"wrong password", {kAccount.userName, "not-the-fake-secret"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string expected = ProxyStatusLineFor(row.account);
        ++TunnelsSent(true);
        ASSERT_TRUE(expected.find(" 407 ") != std::string::npos ||
                    expected.find(" 401 ") != std::string::npos)
            << expected;
        const NginxCounters before = ReadNginxCounters(Nginx());

        auto exchange = ExchangeVia(true, row.account, "/ok");
        const PostOutcome outcome = Post(*exchange);
        ++TunnelsSent(true);
        EXPECT_EQ(outcome.failure, expected) << Daemon(true).LogTail();
        EXPECT_EQ(outcome.replyText, "");
        EXPECT_FALSE(exchange->ConnectionOpen());

        // The status request itself is the only connection nginx took.
        EXPECT_EQ(ReadNginxCounters(Nginx()).accepted, before.accepted + 1);
        // The probe and the post: one CONNECT each.
        EXPECT_EQ(TunnelsSettleAt(true, TunnelsSent(true)), TunnelsSent(true))
            << "nothing is retried";
    }
}

} // namespace
} // namespace httpsms
