#include "sending/GatewayExchange.h"
#include "sending/net/NetworkDialing.h"
#include "sending/net/SocketErrorNumber.h"
#include "tests/sending/PlatformErrors.h"
#include "tests/sending/StepClock.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/PostOutcome.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDirectory.h"
#include "tests/support/TestCertificates.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

namespace httpsms {
namespace {

using std::chrono::milliseconds;

// Obviously fake credentials; request bytes holding them are compared with
// EXPECT_TRUE so that a failing check never prints them.
const Text kUser = "demo user";
const Text kPassword = "fake&pw";
const Text kBody = "CID=demo+user&CPW=fake%26pw&N=0912345678&M=Hi";
const Text kUserAgent = "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n";
const Text kInterrupted = "Socket Error # 10004\r\nInterrupted system call.";

const PostInput kDemo{kUser, kPassword, "0912345678", "Hi"};

// The exchange tests' limits, with room for a handshake on a busy machine.
// For a peer that shows no certificate, so no trust of the test CA's.
ExchangeSettings TlsLimits(Text sendAddress) {
    ExchangeSettings settings = ShortLimits(std::move(sendAddress));
    settings.readTimeout = milliseconds(2000);
    settings.connectTimeout = milliseconds(2000);
    settings.idleSlice = milliseconds(20);
    settings.connectSlice = milliseconds(20);
    return settings;
}

ExchangeSettings TrustingTheTestCa(Text sendAddress) {
    ExchangeSettings settings = TlsLimits(std::move(sendAddress));
    settings.trustedCertificates = SharedTestCertificates().TrustedPem();
    return settings;
}

Text Head(const Text& target, const Text& host) {
    return "POST " + target +
           " HTTP/1.1\r\n"
           "Content-Type: application/x-www-form-urlencoded\r\n"
           "Content-Length: " +
           std::to_string(kBody.size()) + "\r\nHost: " + host +
           "\r\n"
           "Accept: text/html, */*\r\n" +
           kUserAgent + "\r\n";
}

const TestCertificates& Certificates() {
    return SharedTestCertificates();
}

// Empty when this host can make the identity and be a TLS server with it;
// otherwise why not.
std::string WhyNoTlsPeer(const std::function<ServerIdentity()>& identity) {
    try {
        return WhyThisHostCannotServe(identity());
    } catch (const PeerUnavailable& unavailable) {
        return unavailable.what();
    }
}

// The tests with a TLS peer, which skip where this host cannot be one.
class TlsExchangeTest : public testing::Test {
  protected:
    void SetUp() override {
        if (const std::string why = WhyNoTlsPeer([] { return Certificates().Good(); });
            !why.empty()) {
            GTEST_SKIP() << why;
        }
    }
};

TEST_F(TlsExchangeTest, TheRequestInsideTlsIsTheDirectOne) {
    LoopbackServer server(
        Certificates().Good(),
        {ScriptedExchange("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", AfterSend::KeepOpen)});
    const Text port = std::to_string(server.Port());
    GatewayExchange exchange =
        MakeNetworkExchange(TrustingTheTestCa("https://localhost:" + port + "/api/send?v=1"));
    // A proxy user name of an earlier run must not reach a direct request.
    exchange.ApplyProxy("", 0, "proxy-user", "fake-proxy-pw");
    const PostOutcome outcome = Post(exchange, kDemo);
    EXPECT_EQ(outcome.failure, "");
    EXPECT_EQ(outcome.replyText, "ok");
    EXPECT_TRUE(exchange.ConnectionOpen());
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_TRUE(server.Requests()[0] == Head("/api/send?v=1", "localhost:" + port) + kBody);
}

struct CloseCase {
    const char* name;
    ScriptedExchange script;
    Text failure;
    Text replyText;
    bool connectionOpen;
};

ScriptedExchange Script(std::vector<ReplyPiece> pieces, AfterSend after) {
    ScriptedExchange script;
    script.pieces = std::move(pieces);
    script.after = after;
    return script;
}

// A reply whose framing says where it ends is judged by its framing,
// whether the peer then ends with close_notify or without it, as over plain
// TCP. A reply that the closing ends is complete only with close_notify:
// without it, anybody on the path could have cut it ("10:failed" after "1").
TEST_F(TlsExchangeTest, ThePeersClosingFollowsTheFramingRules) {
    const Text ok = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n0:OK!";
    const Text cut = "TLS error: Unexpected eof while reading.";
    const CloseCase cases[] = {
        {"complete reply, close_notify", Script({{ok}}, AfterSend::Close), "", "0:OK!", true},
        {"complete reply, no close_notify", Script({{ok}}, AfterSend::CloseWithoutNotify), "",
         "0:OK!", true},
        {"body until close, close_notify",
         Script({{"HTTP/1.1 200 OK\r\n\r\n10:failed"}}, AfterSend::Close), "", "10:failed", false},
        {"body until close, no close_notify",
         Script({{"HTTP/1.1 200 OK\r\n\r\n1"}}, AfterSend::CloseWithoutNotify), cut, "1", false},
        {"length 10, closed after 4 with close_notify",
         Script({{"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabcd"}}, AfterSend::Close), "",
         "abcd", false},
        {"length 10, closed after 4 without close_notify",
         Script({{"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabcd"}},
                AfterSend::CloseWithoutNotify),
         cut, "abcd", false},
        {"closed inside a chunked body",
         Script({{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nab"}},
                AfterSend::CloseWithoutNotify),
         "Connection Closed Gracefully.", "ab", false},
        {"closed before the status line", Script({}, AfterSend::Close),
         "Connection Closed Gracefully.", "", false},
        {"404",
         Script({{"HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nno!"}}, AfterSend::KeepOpen),
         "HTTP/1.1 404 Not Found", "", true},
        {"reset after the reply", Script({{ok}}, AfterSend::Reset), "", "0:OK!", true},
        {"bytes that are no TLS record",
         Script({{"HTTP/1.1 200 OK\r\n", {}, true}}, AfterSend::KeepOpen),
         "TLS error: Wrong version number.", "", false},
    };
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server(Certificates().Good(), {c.script});
        GatewayExchange exchange = MakeNetworkExchange(TrustingTheTestCa(server.Url("/send")));
        const PostOutcome outcome = Post(exchange, kDemo);
        EXPECT_EQ(outcome.failure, c.failure);
        EXPECT_EQ(outcome.replyText, c.replyText);
        EXPECT_EQ(exchange.ConnectionOpen(), c.connectionOpen);
        exchange.DropConnection();
        EXPECT_FALSE(exchange.ConnectionOpen());
    }
}

struct PeerCase {
    const char* name;
    const ServerIdentity& identity;
    const char* host;
    Text failure;
};

TEST_F(TlsExchangeTest, APeerThatFailsVerificationGetsNoRequest) {
    const TestCertificates& certificates = Certificates();
    const PeerCase cases[] = {
        {"self-signed", certificates.SelfSigned(), "localhost",
         "Certificate verification failed: Self-signed certificate."},
        {"expired", certificates.Expired(), "localhost",
         "Certificate verification failed: Certificate has expired."},
        {"not yet valid", certificates.NotYetValid(), "localhost",
         "Certificate verification failed: Certificate is not yet valid."},
        {"another name", certificates.OtherName(), "localhost",
         "Certificate verification failed: Hostname mismatch."},
        {"another address", certificates.OtherName(), "127.0.0.1",
         "Certificate verification failed: IP address mismatch."},
    };
    for (const PeerCase& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server(c.identity, {ScriptedExchange("HTTP/1.1 200 OK\r\n\r\n")});
        GatewayExchange exchange = MakeNetworkExchange(TrustingTheTestCa(
            "https://" + Text(c.host) + ":" + std::to_string(server.Port()) + "/send"));
        const PostOutcome outcome = Post(exchange, kDemo);
        EXPECT_EQ(outcome.failure, c.failure);
        EXPECT_EQ(outcome.replyText, "");
        EXPECT_FALSE(exchange.ConnectionOpen());
        server.WaitUntilServed(1);
        ASSERT_EQ(server.TlsConnections().size(), 1u);
        EXPECT_FALSE(server.TlsConnections()[0].handshakeDone);
        // Not printed: a request that got through holds the password.
        EXPECT_TRUE(server.Requests()[0].empty()) << "the peer got request bytes";
    }
}

TEST_F(TlsExchangeTest, WithoutTheTestCaTheSystemStoreDecides) {
    LoopbackServer server(Certificates().Good(), {ScriptedExchange("HTTP/1.1 200 OK\r\n\r\n")});
    ExchangeSettings settings = TrustingTheTestCa(server.Url("/send"));
    settings.trustedCertificates.clear();
    GatewayExchange exchange = MakeNetworkExchange(settings);
    EXPECT_EQ(Post(exchange, kDemo).failure,
              "Certificate verification failed: Unable to get local issuer certificate.");
}

// A trust setting that holds no certificate must not fall back to some
// other trust; the post fails before anything is connected.
TEST_F(TlsExchangeTest, TrustedCertificatesThatCannotBeReadFailThePost) {
    LoopbackServer server(Certificates().Good(), {ScriptedExchange("HTTP/1.1 200 OK\r\n\r\n")});
    ExchangeSettings settings = TrustingTheTestCa(server.Url("/send"));
    settings.trustedCertificates = "no certificate here";
    GatewayExchange exchange = MakeNetworkExchange(settings);
    const PostOutcome outcome = Post(exchange, kDemo);
    EXPECT_EQ(outcome.failure,
              "Certificate verification failed: Cannot read the trusted certificates: "
              "no start line.");
    EXPECT_EQ(server.ConnectionCount(), 0u);
}

TEST(TlsAgainstPlainPeerTest, PeersThatSpeakNoTls) {
    ScriptedExchange plainHttp("HTTP/1.1 400 Bad Request\r\n\r\n", AfterSend::KeepOpen);
    plainHttp.readRequestFirst = false;
    ScriptedExchange closes(Script({}, AfterSend::Close));
    closes.readRequestFirst = false;
    const struct {
        const char* name;
        ScriptedExchange script;
        Text failure;
    } cases[] = {
        {"an http server", plainHttp, "TLS handshake failed: Wrong version number."},
        {"closes during the handshake", closes,
         "TLS handshake failed: Unexpected eof while reading."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server({c.script});
        GatewayExchange exchange = MakeNetworkExchange(
            TlsLimits("https://127.0.0.1:" + std::to_string(server.Port()) + "/"));
        const PostOutcome outcome = Post(exchange, kDemo);
        EXPECT_EQ(outcome.failure, c.failure);
        EXPECT_EQ(outcome.failureKind, FailureKind::Tls);
        EXPECT_EQ(outcome.replyText, "");
        EXPECT_FALSE(exchange.ConnectionOpen());
    }
}

// A test of its own: where a reset may read as an orderly end, it skips.
TEST(TlsAgainstPlainPeerTest, APeerThatResetsDuringTheHandshake) {
    ScriptedExchange resets(Script({}, AfterSend::Reset));
    resets.readRequestFirst = false;
    LoopbackServer server({resets});
    GatewayExchange exchange =
        MakeNetworkExchange(TlsLimits("https://127.0.0.1:" + std::to_string(server.Port()) + "/"));
    const PostOutcome outcome = Post(exchange, kDemo);
    if (const char* why = WhyAResetMayReadAsAnOrderlyEnd();
        why != nullptr &&
        outcome.failure == "TLS handshake failed: Unexpected eof while reading.") {
        GTEST_SKIP() << why;
    }
    EXPECT_EQ(outcome.failure, "Socket Error # 10054\r\nConnection reset by peer.");
    EXPECT_EQ(outcome.failureKind, FailureKind::Socket);
    EXPECT_EQ(outcome.replyText, "");
    EXPECT_FALSE(exchange.ConnectionOpen());
}

// Every post opens a connection of its own; the one it replaces, and the
// last one when it is dropped, get close_notify; the second resumes the
// session of the first.
TEST_F(TlsExchangeTest, ConnectionsCloseWithNotifyAndResumeTheSession) {
    const Text ok = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
    LoopbackServer server(Certificates().Good(), {ScriptedExchange(ok, AfterSend::KeepOpen),
                                                  ScriptedExchange(ok, AfterSend::KeepOpen)});
    GatewayExchange exchange = MakeNetworkExchange(TrustingTheTestCa(server.Url("/send")));
    EXPECT_EQ(Post(exchange, kDemo).replyText, "ok");
    EXPECT_EQ(Post(exchange, kDemo).replyText, "ok");
    exchange.DropConnection();
    server.WaitUntilServed(2);
    const auto seen = server.TlsConnections();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[0].closeNotified);
    EXPECT_TRUE(seen[1].closeNotified);
    EXPECT_FALSE(seen[0].resumed);
    EXPECT_TRUE(seen[1].resumed);
}

TEST_F(TlsExchangeTest, SecureCookiesGoOnlyOverTls) {
    LoopbackServer server(
        Certificates().Good(),
        {ScriptedExchange("HTTP/1.1 200 OK\r\nSet-Cookie: s=1; Secure\r\nSet-Cookie: p=2\r\n"
                          "Content-Length: 2\r\n\r\nok"),
         ScriptedExchange("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok")});
    GatewayExchange exchange = MakeNetworkExchange(TrustingTheTestCa(server.Url("/send")));
    EXPECT_EQ(Post(exchange, kDemo).failure, "");
    EXPECT_EQ(Post(exchange, kDemo).failure, "");
    ASSERT_EQ(server.Requests().size(), 2u);
    const Text second = server.Requests()[1];
    EXPECT_NE(second.find("\r\nCookie: s=1; p=2\r\n"), Text::npos)
        << second.substr(0, second.find("\r\n\r\n"));
}

// A proxy's tunnel carries the direct request; its credentials go only
// into the CONNECT head, and a refusal is its status line (masked like any
// peer's text), never retried.
TEST_F(TlsExchangeTest, ThroughAProxysTunnel) {
    const Text ok = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
    auto tunnelled = [&](Text tunnelReply) {
        ScriptedExchange script(ok, AfterSend::KeepOpen);
        script.tunnelReply = std::move(tunnelReply);
        return script;
    };
    const Text established = "HTTP/1.1 200 Connection established\r\n\r\n";
    // One server plays the proxy and, inside the tunnel, the gateway on 443.
    LoopbackServer proxy(Certificates().Good(),
                         {tunnelled(established), tunnelled(established),
                          tunnelled("HTTP/1.1 407 Proxy Authentication Required\x1b[2J\r\n"
                                    "Proxy-Authenticate: Basic realm=\"x\"\r\n"
                                    "Content-Length: 5\r\n\r\ndenied")});
    GatewayExchange exchange = MakeNetworkExchange(TrustingTheTestCa("https://localhost/api/send"));
    const Text connect = "CONNECT localhost:443 HTTP/1.1\r\nHost: localhost:443\r\n" + kUserAgent;
    const Text credentials = "Proxy-Authorization: Basic cHJveHktdXNlcjpmYWtlLXByb3h5LXB3\r\n";
    const Text inside = Head("/api/send", "localhost") + kBody;

    exchange.ApplyProxy("127.0.0.1", proxy.Port(), "", "fake-proxy-pw");
    EXPECT_EQ(Post(exchange, kDemo).replyText, "ok");
    exchange.ApplyProxy("127.0.0.1", proxy.Port(), "proxy-user", "fake-proxy-pw");
    EXPECT_EQ(Post(exchange, kDemo).replyText, "ok");
    const PostOutcome refused = Post(exchange, kDemo);
    EXPECT_EQ(refused.failure, "HTTP/1.1 407 Proxy Authentication Required?[2J");
    EXPECT_EQ(refused.replyText, "");
    EXPECT_FALSE(exchange.ConnectionOpen());

    proxy.WaitUntilServed(3);
    const std::vector<Text> requests = proxy.Requests();
    ASSERT_EQ(requests.size(), 3u) << "nothing is retried";
    EXPECT_TRUE(requests[0] == connect + "\r\n" + inside);
    EXPECT_TRUE(requests[1] == connect + credentials + "\r\n" + inside);
    EXPECT_TRUE(requests[2] == connect + credentials + "\r\n");
}

// A peer that takes the connection and never answers: the handshake (or the
// proxy's answer to CONNECT) is a wait like any other. The limit passes on
// the stepping clock, after a few 1 ms slices of real time.
TEST(TlsAgainstPlainPeerTest, ASilentPeerIsCancelledOrTimedOut) {
    for (const bool throughProxy : {false, true}) {
        for (const bool cancel : {true, false}) {
            SCOPED_TRACE(std::string(throughProxy ? "proxy" : "direct") +
                         (cancel ? ", cancel" : ", read timeout"));
            ScriptedExchange silent(Script({}, AfterSend::StaySilent));
            silent.readRequestFirst = false;
            LoopbackServer server({silent});
            ExchangeSettings settings = TlsLimits(
                throughProxy ? "https://localhost/api/send"
                             : "https://127.0.0.1:" + std::to_string(server.Port()) + "/");
            StepClock clock(milliseconds(50));
            settings.clock = clock.Function();
            settings.idleSlice = milliseconds(1);
            settings.readTimeout = milliseconds(cancel ? 60000 : 1000);
            GatewayExchange exchange = MakeNetworkExchange(settings);
            if (throughProxy) {
                exchange.ApplyProxy("127.0.0.1", server.Port(), "", "");
            }
            int hookCalls = 0;
            exchange.SetIdleHook([&] {
                if (++hookCalls == 3 && cancel) {
                    exchange.Cancel();
                }
            });
            const PostOutcome outcome = Post(exchange, kDemo);
            EXPECT_EQ(outcome.failure, cancel ? kInterrupted : "Read Timeout");
            EXPECT_GE(hookCalls, 3);
            if (cancel) {
                EXPECT_EQ(hookCalls, 3) << "the cancel takes effect at once";
            }
            exchange.DropConnection();
        }
    }
}

// Records that OpenSSL reads and acts on and that never end its operation:
// hello requests (which a client ignores during its handshake) and, once the
// request is out, TLS 1.3 key updates. Each operation still ends at its
// limit or at a cancel, and stays ended: the connection is closed, so that no
// further record starts another read. Where the TLS may refuse the records
// outright (`whyRefusalMayEnd`), there is no operation to end.
void ExpectEachOperationEnds(const std::function<LoopbackServer()>& startPeer,
                             const char* whyRefusalMayEnd = nullptr) {
    enum class End { ReadLimit, PostLimit, Cancel };
    for (const End end : {End::ReadLimit, End::PostLimit, End::Cancel}) {
        SCOPED_TRACE(end == End::ReadLimit   ? "read limit"
                     : end == End::PostLimit ? "post limit"
                                             : "cancel");
        LoopbackServer server = startPeer();
        ExchangeSettings settings =
            TlsLimits("https://127.0.0.1:" + std::to_string(server.Port()) + "/send");
        if (server.Url().starts_with("https:")) {
            settings.trustedCertificates = Certificates().TrustedPem();
        }
        // The limits pass after so many readings of the clock, however
        // slowly a loaded machine gets through the records.
        StepClock clock(milliseconds(1));
        settings.clock = clock.Function();
        settings.readTimeout = milliseconds(end == End::ReadLimit ? 200 : 60000);
        settings.postTimeout = milliseconds(end == End::PostLimit ? 300 : 600000);
        GatewayExchange exchange = MakeNetworkExchange(settings);
        int hookCalls = 0;
        exchange.SetIdleHook([&] {
            if (++hookCalls == 3 && end == End::Cancel) {
                exchange.Cancel();
            }
        });
        const PostOutcome outcome = Post(exchange, kDemo);
        if (whyRefusalMayEnd != nullptr && outcome.failure.starts_with("TLS handshake failed: ")) {
            GTEST_SKIP() << whyRefusalMayEnd << ": " << outcome.failure;
        }
        EXPECT_EQ(outcome.failure, end == End::Cancel ? kInterrupted : "Read Timeout");
        EXPECT_GE(hookCalls, 3);
        if (end == End::Cancel) {
            EXPECT_EQ(hookCalls, 3) << "the cancel takes effect within one slice";
        }
        EXPECT_FALSE(exchange.ConnectionOpen());
    }
}

TEST(TlsAgainstPlainPeerTest, EndlessHandshakeRecordsStillEndEachOperation) {
    Text helloRequests("\x16\x03\x03\x40\x00", 5);
    helloRequests += Text(0x4000, '\0');
    ScriptedExchange handshakeRecords;
    handshakeRecords.pieces = {{helloRequests, {}, false, true}};
    handshakeRecords.after = AfterSend::StaySilent;
    handshakeRecords.readRequestFirst = false;
    ExpectEachOperationEnds([&] { return LoopbackServer({handshakeRecords}); },
                            WhyHelloRequestsMayFailTheHandshake());
}

TEST_F(TlsExchangeTest, KeyUpdatesAfterTheRequestStillEndEachOperation) {
    const ScriptedExchange keyUpdates(Script({}, AfterSend::KeyUpdates));
    ExpectEachOperationEnds([&] { return LoopbackServer(Certificates().Good(), {keyUpdates}); });
}

ScriptedExchange Tunnelled(ScriptedExchange script, Text tunnelReply) {
    script.tunnelReply = std::move(tunnelReply);
    return script;
}

const Text kOk = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";

// The tunnel starts right after the head of the proxy's 2xx: whatever came
// with it is the gateway's (a Content-Length in that head means nothing).
TEST_F(TlsExchangeTest, BytesRightAfterTheProxysAnswerBelongToTheTunnel) {
    const Text head = "HTTP/1.1 200 Connection established\r\nContent-Length: 3\r\n\r\n";
    const Text helloRequest("\x16\x03\x03\x00\x04\x00\x00\x00\x00", 9);
    const Text handshakeFailureAlert("\x15\x03\x03\x00\x02\x02\x28", 7);
    const struct {
        const char* name;
        Text tunnelReply;
        Text failure;
    } cases[] = {
        {"a record the handshake ignores", head + helloRequest, ""},
        {"the gateway's refusal", head + handshakeFailureAlert,
         "TLS handshake failed: Sslv3 alert handshake failure."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer proxy(
            Certificates().Good(),
            {Tunnelled(ScriptedExchange(kOk, AfterSend::KeepOpen), c.tunnelReply)});
        GatewayExchange exchange =
            MakeNetworkExchange(TrustingTheTestCa("https://localhost/api/send"));
        exchange.ApplyProxy("127.0.0.1", proxy.Port(), "", "");
        const PostOutcome outcome = Post(exchange, kDemo);
        EXPECT_EQ(outcome.failure, c.failure);
        EXPECT_EQ(outcome.replyText, c.failure.empty() ? "ok" : "");
    }
}

// "localhost." is the host "localhost": the server name sent and the name
// checked carry no final dot. Through a proxy, so nothing is looked up.
TEST_F(TlsExchangeTest, AHostWithATrailingDotIsCheckedWithoutIt) {
    LoopbackServer proxy(Certificates().Good(),
                         {Tunnelled(ScriptedExchange(kOk, AfterSend::KeepOpen),
                                    "HTTP/1.1 200 Connection established\r\n\r\n")});
    GatewayExchange exchange =
        MakeNetworkExchange(TrustingTheTestCa("https://localhost./api/send"));
    exchange.ApplyProxy("127.0.0.1", proxy.Port(), "", "");
    const PostOutcome outcome = Post(exchange, kDemo);
    EXPECT_EQ(outcome.failure, "");
    EXPECT_EQ(outcome.replyText, "ok");
}

// Built-in certificates are the only trust, and any of them may end a
// chain: a private CA's intermediate alone will do.
TEST_F(TlsExchangeTest, ChainsThatEndAtATrustedCertificate) {
    const TestCertificates& certificates = Certificates();
    const struct {
        const char* name;
        const ServerIdentity& identity;
        const Text& trusted;
        Text failure;
    } cases[] = {
        {"intermediate sent, root trusted", certificates.ByIntermediate(),
         certificates.TrustedPem(), ""},
        {"intermediate trusted alone", certificates.ByIntermediate(),
         certificates.IntermediatePem(), ""},
        {"another CA's intermediate trusted", certificates.Good(), certificates.IntermediatePem(),
         "Certificate verification failed: Unable to get local issuer certificate."},
        {"10,000 names", certificates.ManyNames(), certificates.TrustedPem(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server(c.identity, {ScriptedExchange(kOk, AfterSend::KeepOpen)});
        ExchangeSettings settings = TrustingTheTestCa(server.Url("/send"));
        settings.trustedCertificates = c.trusted;
        GatewayExchange exchange = MakeNetworkExchange(settings);
        const PostOutcome outcome = Post(exchange, kDemo);
        EXPECT_EQ(outcome.failure, c.failure);
        EXPECT_EQ(outcome.replyText, c.failure.empty() ? "ok" : "");
    }
}

// The floor is the program's own: TLS 1.2 with ECDHE, no finite-field DHE
// (OpenSSL checks the size of a server's group, never its soundness), and
// keys of 112-bit strength. One test a row, so that a row whose peer this
// host's OpenSSL cannot be skips alone.
struct FloorCase {
    const char* name;
    ServerIdentity (*identity)(const TestCertificates&);
    Text failure;
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const FloorCase& c, std::ostream* out) {
    *out << c.name;
}

ServerIdentity WithTls12Ciphers(ServerIdentity identity, std::string ciphers) {
    identity.tls12Ciphers = std::move(ciphers);
    return identity;
}

const FloorCase kFloorCases[] = {
    {"Tls12Ecdhe",
     [](const TestCertificates& c) {
         return WithTls12Ciphers(c.Rsa(), "ECDHE-RSA-AES128-GCM-SHA256");
     },
     ""},
    {"Tls12DheOnly",
     [](const TestCertificates& c) {
         return WithTls12Ciphers(c.Rsa(), "DHE-RSA-AES128-GCM-SHA256:DHE-RSA-AES256-GCM-SHA384");
     },
     "TLS handshake failed: Sslv3 alert handshake failure."},
    {"Rsa1024", [](const TestCertificates& c) { return c.WeakRsa(); },
     "Certificate verification failed: EE certificate key too weak."},
};

class ServersBelowTheFloor : public testing::TestWithParam<FloorCase> {};

TEST_P(ServersBelowTheFloor, AreRefused) {
    if (const std::string why = WhyNoTlsPeer([] { return GetParam().identity(Certificates()); });
        !why.empty()) {
        GTEST_SKIP() << why;
    }
    const ServerIdentity identity = GetParam().identity(Certificates());
    LoopbackServer server(identity, {ScriptedExchange(kOk, AfterSend::KeepOpen)});
    GatewayExchange exchange = MakeNetworkExchange(TrustingTheTestCa(server.Url("/send")));
    EXPECT_EQ(Post(exchange, kDemo).failure, GetParam().failure);
}

INSTANTIATE_TEST_SUITE_P(TlsExchangeTest, ServersBelowTheFloor, testing::ValuesIn(kFloorCases),
                         [](const testing::TestParamInfo<FloorCase>& row) {
                             return std::string(row.param.name);
                         });

// OpenSSL reads its configuration once a process first uses it, so the
// post runs in a process of its own, started with a configuration at
// security level 0 (where 512-bit keys and MD5 pass).
TEST_F(TlsExchangeTest, AHostConfigurationCannotLowerTheFloor) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const TempDirectory folder("httpsms-openssl-conf");
    const std::filesystem::path conf = folder.Path() / "openssl.cnf";
    WriteFileBytes(conf, "openssl_conf = init\n"
                         "[init]\n"
                         "ssl_conf = ssl\n"
                         "[ssl]\n"
                         "system_default = lowered\n"
                         "[lowered]\n"
                         "CipherString = DEFAULT:@SECLEVEL=0\n"
                         "MinProtocol = TLSv1\n");
    const ScopedEnvironment lowered("OPENSSL_CONF", conf.string());
    LoopbackServer server(Certificates().WeakRsa(), {ScriptedExchange(kOk, AfterSend::KeepOpen)});
    EXPECT_EXIT(
        {
            GatewayExchange exchange = MakeNetworkExchange(TrustingTheTestCa(server.Url("/send")));
            std::fprintf(stderr, "[%s]\n", Post(exchange, kDemo).failure.c_str());
            // The child's own server thread is still running: leave without
            // the static destructors that would pull OpenSSL from under it.
            std::fflush(stderr);
            std::_Exit(0);
        },
        testing::ExitedWithCode(0),
        "\\[Certificate verification failed: EE certificate key too weak\\.\\]");
}

// With the system's store, OpenSSL's SSL_CERT_FILE adds trust at run time;
// built-in certificates are the only trust, whatever it says.
TEST_F(TlsExchangeTest, SslCertFileAddsTrustOnlyToTheSystemStore) {
    const TestCertificates& certificates = Certificates();
    const ScopedEnvironment certFile("SSL_CERT_FILE", certificates.CaFile().string());
    for (const bool builtIn : {false, true}) {
        SCOPED_TRACE(builtIn ? "built-in certificates" : "the system's store");
        LoopbackServer server(certificates.Good(), {ScriptedExchange(kOk, AfterSend::KeepOpen)});
        ExchangeSettings settings = TrustingTheTestCa(server.Url("/send"));
        settings.trustedCertificates = builtIn ? certificates.IntermediatePem() : "";
        GatewayExchange exchange = MakeNetworkExchange(settings);
        EXPECT_EQ(Post(exchange, kDemo).failure,
                  builtIn ? "Certificate verification failed: Unable to get local issuer "
                            "certificate."
                          : "");
    }
}

} // namespace
} // namespace httpsms
