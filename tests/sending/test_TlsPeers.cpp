// Each platform's TLS against the same openssl s_server peers on 127.0.0.1,
// which tests/sending/with-tls-peers starts before this program and names in
// HTTPSMS_TLS_PEERS: one table, read alike on Linux and under Wine.
#include "sending/GatewayExchange.h"
#include "sending/net/Connection.h"
#include "sending/net/NetworkDialing.h"
#include "sending/net/TlsChannel.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/PostOutcome.h"
#include "tests/support/TempDirectory.h"

#include <array>
#include <asio.hpp>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

namespace httpsms {
namespace {

using std::chrono::milliseconds;

// Obviously fake credentials.
const PostInput kDemo{"demo user", "fake&pw", "0912345678", "Hi"};

std::string PeersFolder() {
    const char* folder = std::getenv("HTTPSMS_TLS_PEERS");
    if (folder == nullptr) {
        throw std::runtime_error("run through tests/sending/with-tls-peers");
    }
    return folder;
}

std::string ReadPeerFile(const std::string& name) {
    return ReadFileBytes(std::filesystem::path(PeersFolder()) / name);
}

std::string WithoutLineEnd(std::string line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.pop_back();
    }
    return line;
}

std::string PeerPort(const std::string& peer) {
    return WithoutLineEnd(ReadPeerFile(peer));
}

// Why the peer could not be started on this host; empty when it runs.
std::string PeerSkipReason(const std::string& peer) {
    return WithoutLineEnd(ReadPeerFile(peer + ".skip"));
}

ExchangeSettings TrustingTheTestCa(Text sendAddress) {
    ExchangeSettings settings = ShortLimits(std::move(sendAddress));
    settings.trustedCertificates = ReadPeerFile("ca.pem");
    settings.readTimeout = milliseconds(3000);
    settings.connectTimeout = milliseconds(3000);
    return settings;
}

ConnectionTiming ShortTiming() {
    ConnectionTiming timing;
    timing.connectTimeout = milliseconds(3000);
    timing.connectSlice = milliseconds(10);
    timing.idleSlice = milliseconds(10);
    timing.writeTimeout = milliseconds(3000);
    return timing;
}

// A GET answered by a -www peer, read until the peer's end.
struct PageOutcome {
    Text page;
    bool cutShort = true;
};

PageOutcome GetPage(const Text& host, const std::string& port,
                    const std::string& trusted = "ca.pem") {
    Connection connection(ShortTiming(), nullptr);
    connection.Open(host, std::stoi(port));
    const auto trust = MakeTlsTrust(ReadPeerFile(trusted));
    const auto channel =
        OpenTlsChannel(connection, *trust, {}, host, std::stoi(port), milliseconds(3000));
    channel->Write("GET / HTTP/1.0\r\n\r\n");
    PageOutcome outcome;
    while (channel->ReadSome(outcome.page, 4096, milliseconds(3000))) {
    }
    outcome.cutShort = channel->CutShort();
    return outcome;
}

TEST(TlsPeerTest, AGoodChainForTheHostIsTrustedAndEndsWithNotify) {
    for (const Text host : {"127.0.0.1", "localhost"}) {
        SCOPED_TRACE(host);
        const PageOutcome outcome = GetPage(host, PeerPort("good"));
        EXPECT_EQ(outcome.page.rfind("HTTP/1.0 200 ok\r\n", 0), 0u) << outcome.page.substr(0, 80);
        EXPECT_NE(outcome.page.find("</HTML>"), std::string::npos);
        EXPECT_FALSE(outcome.cutShort);
    }
}

// Built-in certificates may be a private CA's intermediate: a chain that
// reaches one is trusted without its root.
TEST(TlsPeerTest, ChainsThatReachATrustedCertificate) {
    for (const char* trusted : {"ca.pem", "intermediate.pem"}) {
        SCOPED_TRACE(trusted);
        const PageOutcome outcome = GetPage("localhost", PeerPort("by-intermediate"), trusted);
        EXPECT_EQ(outcome.page.rfind("HTTP/1.0 200 ok\r\n", 0), 0u);
        EXPECT_FALSE(outcome.cutShort);
    }
}

TEST(TlsPeerTest, PeersThatFailVerificationGetNoRequest) {
    struct Row {
        const char* peer;
        const char* host;
        const char* failure;
    } rows[] = {
        {"expired", "localhost", "Certificate verification failed: Certificate has expired."},
        {"other-name", "localhost", "Certificate verification failed: Hostname mismatch."},
        {"other-name", "127.0.0.1", "Certificate verification failed: IP address mismatch."},
        {"self-signed", "localhost", "Certificate verification failed: Self-signed certificate."},
        {"unknown-issuer", "localhost",
         "Certificate verification failed: Unable to get local issuer certificate."},
        {"weak-rsa", "localhost", "Certificate verification failed: EE certificate key too weak."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.peer) + " as " + row.host);
        GatewayExchange exchange = MakeNetworkExchange(TrustingTheTestCa(
            "https://" + std::string(row.host) + ":" + PeerPort(row.peer) + "/api/send"));
        const PostOutcome outcome = Post(exchange, kDemo);
        EXPECT_EQ(outcome.failure, row.failure);
        EXPECT_EQ(outcome.failureKind, FailureKind::Tls);
        EXPECT_EQ(exchange.LastPostProgress(), PostProgress::NothingSent);
    }
}

// Wine's SSL policy passes a chain whose issuer it does not know; the
// chain's own bits refuse it.
TEST(TlsPeerTest, WithoutTheTestCaTheSystemStoreDecides) {
    ExchangeSettings settings =
        TrustingTheTestCa("https://localhost:" + PeerPort("good") + "/api/send");
    settings.trustedCertificates.clear();
    GatewayExchange exchange = MakeNetworkExchange(settings);
    EXPECT_EQ(Post(exchange, kDemo).failure,
              "Certificate verification failed: Unable to get local issuer certificate.");
}

TEST(TlsPeerTest, TrustedCertificatesThatCannotBeReadFailThePost) {
    ExchangeSettings settings =
        TrustingTheTestCa("https://localhost:" + PeerPort("good") + "/api/send");
    settings.trustedCertificates = "-----BEGIN CERTIFICATE-----\nbm90IGEgY2VydA==\n"
                                   "-----END CERTIFICATE-----\n";
    GatewayExchange exchange = MakeNetworkExchange(settings);
    // The rest is the platform library's reason.
    const PostOutcome outcome = Post(exchange, kDemo);
    EXPECT_EQ(outcome.failure.rfind(
                  "Certificate verification failed: Cannot read the trusted certificates: ", 0),
              0u)
        << outcome.failure;
    EXPECT_EQ(outcome.failureKind, FailureKind::Tls);
}

TEST(TlsPeerTest, TheRequestInsideTlsIsThePlainOne) {
    std::string plain;
    {
        LoopbackServer recorder(
            {ScriptedExchange("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok")});
        const std::string port = std::to_string(recorder.Port());
        GatewayExchange exchange =
            MakeNetworkExchange(ShortLimits("http://127.0.0.1:" + port + "/api/send?v=1"));
        ASSERT_EQ(Post(exchange, kDemo).failure, "");
        ASSERT_EQ(recorder.Requests().size(), 1u);
        plain = recorder.Requests()[0];
        plain.replace(plain.find(port), port.size(), PeerPort("recording"));
    }
    ExchangeSettings settings =
        TrustingTheTestCa("https://127.0.0.1:" + PeerPort("recording") + "/api/send?v=1");
    settings.readTimeout = milliseconds(1000);
    {
        GatewayExchange exchange = MakeNetworkExchange(settings);
        // The recording peer never answers.
        EXPECT_EQ(Post(exchange, kDemo).failure, "Read Timeout");
    }
    // s_server says DONE for a close_notify and ERROR for an end without,
    // then CONNECTION CLOSED.
    std::string recorded;
    for (int wait = 0; wait < 500; ++wait) {
        recorded = ReadPeerFile("recording.out");
        if (recorded.find("CONNECTION CLOSED") != std::string::npos) {
            break;
        }
        std::this_thread::sleep_for(milliseconds(10));
    }
    // Compared without printing: the request holds the password. Nothing
    // came after it but the connection's end (with close_notify or, after
    // a timeout on Linux, without).
    EXPECT_TRUE(recorded.find(plain + "DONE\n") != std::string::npos ||
                recorded.find(plain + "ERROR\n") != std::string::npos);
}

// What the program lets through and what it refuses of the peer's choices,
// whatever the platform's TLS library would take: each refusal comes
// before a byte of the request, in the words OpenSSL uses.
struct FloorRow {
    const char* name;
    const char* peer;
    const char* host;
    const char* failure; // empty: the page comes back
    // The peer speaks TLS 1.3 only, which some platforms' TLS (Wine's) has not.
    bool tls13Only = false;
    // TLS 1.3 ends the client's handshake before the server has judged it:
    // its refusal comes after the request.
    PostProgress refusedAt = PostProgress::NothingSent;
};

const char* const kProtocolVersion = "TLS handshake failed: Tlsv1 alert protocol version.";
const char* const kHandshakeFailure = "TLS handshake failed: Sslv3 alert handshake failure.";

const FloorRow kFloorRows[] = {
    {"TLS 1.0", "tls1.0", "localhost", kProtocolVersion},
    {"TLS 1.1", "tls1.1", "localhost", kProtocolVersion},
    {"static RSA key exchange", "static-rsa", "localhost", kHandshakeFailure},
    {"CBC suites", "cbc", "localhost", kHandshakeFailure},
    {"finite-field DHE", "dhe", "localhost", kHandshakeFailure},
    {"TLS 1.2 with ECDHE and AES-GCM", "tls1.2", "localhost", ""},
    {"TLS 1.3 only", "tls1.3", "localhost", "", true},
    {"10,000 names", "many-names", "localhost", ""},
    // The peer alerts for any server name but "localhost": an address is no
    // server name, so none goes out for it.
    {"no server name for an address", "only-localhost", "127.0.0.1", ""},
    {"the server name", "only-localhost", "localhost", ""},
    {"a fatal alert", "only-other-name", "localhost",
     "TLS handshake failed: Tlsv1 unrecognized name."},
    {"a client certificate required over TLS 1.2", "client-cert-tls1.2", "localhost",
     kHandshakeFailure},
    {"a client certificate required over TLS 1.3", "client-cert-tls1.3", "localhost",
     "TLS error: Tlsv13 alert certificate required.", true, PostProgress::RequestWritten},
};

// What a row that expects the page gets: the failure's text, or "" with
// the page checked.
Text FetchThePage(const FloorRow& row, const std::string& port) {
    try {
        const PageOutcome outcome = GetPage(row.host, port);
        EXPECT_EQ(outcome.page.rfind("HTTP/1.0 200 ok\r\n", 0), 0u) << outcome.page.substr(0, 80);
        EXPECT_FALSE(outcome.cutShort);
        return "";
    } catch (const Failure& failure) {
        return failure.Message();
    }
}

class TlsFloorTest : public testing::TestWithParam<FloorRow> {};

TEST_P(TlsFloorTest, ThePeersChoiceIsCheckedBeforeTheRequest) {
    const FloorRow& row = GetParam();
    if (const std::string reason = PeerSkipReason(row.peer); !reason.empty()) {
        GTEST_SKIP() << row.peer << ": " << reason;
    }
    const std::string port = PeerPort(row.peer);
    Text failure;
    std::optional<FailureKind> kind;
    bool connectionOpen = false;
    PostProgress progress = PostProgress::Answered;
    if (*row.failure == '\0') {
        failure = FetchThePage(row, port);
    } else {
        GatewayExchange exchange = MakeNetworkExchange(
            TrustingTheTestCa("https://" + std::string(row.host) + ":" + port + "/api/send"));
        const PostOutcome outcome = Post(exchange, kDemo);
        failure = outcome.failure;
        kind = outcome.failureKind;
        connectionOpen = exchange.ConnectionOpen();
        progress = exchange.LastPostProgress();
    }
    if (row.tls13Only && failure == kProtocolVersion) {
        GTEST_SKIP() << "this platform's TLS offers no TLS 1.3: " << failure;
    }
    if (failure.find("larger than this system's TLS takes") != Text::npos) {
        GTEST_SKIP() << failure;
    }
    EXPECT_EQ(failure, row.failure);
    if (*row.failure != '\0') {
        EXPECT_EQ(kind, FailureKind::Tls);
        EXPECT_FALSE(connectionOpen);
        EXPECT_EQ(progress, row.refusedAt);
    }
}

INSTANTIATE_TEST_SUITE_P(Peers, TlsFloorTest, testing::ValuesIn(kFloorRows),
                         [](const testing::TestParamInfo<FloorRow>& row) {
                             std::string name;
                             for (const char* c = row.param.name; *c != '\0'; ++c) {
                                 const auto byte = static_cast<unsigned char>(*c);
                                 const bool plain = (byte >= '0' && byte <= '9') ||
                                                    (byte >= 'A' && byte <= 'Z') ||
                                                    (byte >= 'a' && byte <= 'z');
                                 name += plain ? *c : '_';
                             }
                             return name;
                         });

// The peer asks for a renegotiation once the request is in, and answers
// after it: the reply is read as from any gateway.
TEST(TlsPeerTest, ARenegotiationAfterTheRequestIsTaken) {
    ExchangeSettings settings =
        TrustingTheTestCa("https://localhost:" + PeerPort("renegotiating") + "/api/send");
    settings.readTimeout = milliseconds(10000);
    GatewayExchange exchange = MakeNetworkExchange(settings);
    const PostOutcome outcome = Post(exchange, kDemo);
    if (outcome.failure.rfind("TLS error: Schannel cannot start the renegotiation", 0) == 0) {
        GTEST_SKIP() << "this platform's TLS (Wine's) cannot renegotiate: " << outcome.failure;
    }
    EXPECT_EQ(outcome.failure, "");
    EXPECT_EQ(outcome.replyText, "ok");
}

// Passes a TLS 1.2 handshake between the client and a peer, then answers
// the client's first application data record with plain text, as a
// gateway that dropped TLS, or a party on the path, would.
class PlainTextAfterTheHandshake {
  public:
    explicit PlainTextAfterTheHandshake(int peerPort)
        : m_acceptor(m_io, {asio::ip::make_address_v4("127.0.0.1"), 0}), m_client(m_io),
          m_peer(m_io) {
        m_peer.connect(
            {asio::ip::make_address_v4("127.0.0.1"), static_cast<unsigned short>(peerPort)});
        m_acceptor.async_accept(m_client, [this](const asio::error_code& error) {
            if (!error) {
                ReadClient();
                ReadPeer();
            }
        });
        m_thread = std::thread([this] { m_io.run(); });
    }
    ~PlainTextAfterTheHandshake() {
        asio::post(m_io, [this] { End(); });
        m_thread.join();
    }
    PlainTextAfterTheHandshake(const PlainTextAfterTheHandshake&) = delete;
    PlainTextAfterTheHandshake& operator=(const PlainTextAfterTheHandshake&) = delete;

    std::string Port() const { return std::to_string(m_acceptor.local_endpoint().port()); }

  private:
    // On the relay's own thread, so that every read in hand ends with it,
    // whatever the client or the peer still do.
    void End() {
        asio::error_code ignored;
        m_acceptor.close(ignored);
        m_client.close(ignored);
        m_peer.close(ignored);
    }

    void ReadClient() {
        m_client.async_read_some(asio::buffer(m_fromClient),
                                 [this](const asio::error_code& error, std::size_t count) {
                                     if (error) {
                                         End();
                                         return;
                                     }
                                     m_pending.append(m_fromClient.data(), count);
                                     if (ForwardWholeRecords()) {
                                         ReadClient();
                                     }
                                 });
    }

    // False once plain text went back in place of the first application
    // data record.
    bool ForwardWholeRecords() {
        asio::error_code ignored;
        while (m_pending.size() >= 5) {
            const std::size_t size =
                5 + static_cast<std::size_t>(static_cast<unsigned char>(m_pending[3])) * 256 +
                static_cast<unsigned char>(m_pending[4]);
            if (m_pending.size() < size) {
                break;
            }
            if (static_cast<unsigned char>(m_pending[0]) == 23) {
                m_plainSent = true;
                asio::write(m_client, asio::buffer(std::string_view("HTTP/1.1 200 OK\r\n")),
                            ignored);
                return false;
            }
            asio::write(m_peer, asio::buffer(m_pending.data(), size), ignored);
            m_pending.erase(0, size);
        }
        return true;
    }

    void ReadPeer() {
        m_peer.async_read_some(
            asio::buffer(m_fromPeer), [this](const asio::error_code& error, std::size_t count) {
                if (error || m_plainSent) {
                    return;
                }
                asio::error_code ignored;
                asio::write(m_client, asio::buffer(m_fromPeer.data(), count), ignored);
                ReadPeer();
            });
    }

    asio::io_context m_io;
    asio::ip::tcp::acceptor m_acceptor;
    asio::ip::tcp::socket m_client;
    asio::ip::tcp::socket m_peer;
    std::array<char, 4096> m_fromClient{};
    std::array<char, 4096> m_fromPeer{};
    std::string m_pending;
    bool m_plainSent = false;
    std::thread m_thread;
};

TEST(TlsPeerTest, PlainTextAfterTheHandshakeIsNoRecord) {
    PlainTextAfterTheHandshake relay(std::stoi(PeerPort("tls1.2")));
    GatewayExchange exchange =
        MakeNetworkExchange(TrustingTheTestCa("https://localhost:" + relay.Port() + "/api/send"));
    const PostOutcome outcome = Post(exchange, kDemo);
    EXPECT_EQ(outcome.failure, "TLS error: Wrong version number.");
    EXPECT_EQ(outcome.failureKind, FailureKind::Tls);
}

} // namespace
} // namespace httpsms
