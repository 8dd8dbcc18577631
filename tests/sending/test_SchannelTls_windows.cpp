// The Windows side's TLS against openssl s_server peers on 127.0.0.1, which
// tests/sending/with-tls-peers starts before this program and names in
// HTTPSMS_TLS_PEERS.
#include "sending/GatewayExchange.h"
#include "sending/http/Connection.h"
#include "sending/http/TlsChannel.h"
#include "tests/support/PostOutcome.h"

#include <asio.hpp>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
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
    std::ifstream file(PeersFolder() + "/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

std::string PeerPort(const std::string& peer) {
    std::string port = ReadPeerFile(peer);
    while (!port.empty() && (port.back() == '\n' || port.back() == '\r')) {
        port.pop_back();
    }
    return port;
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

TEST(SchannelTest, AGoodChainForTheHostIsTrustedAndEndsWithNotify) {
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
TEST(SchannelTest, ChainsThatReachATrustedCertificate) {
    for (const char* trusted : {"ca.pem", "intermediate.pem"}) {
        SCOPED_TRACE(trusted);
        const PageOutcome outcome = GetPage("localhost", PeerPort("by-intermediate"), trusted);
        EXPECT_EQ(outcome.page.rfind("HTTP/1.0 200 ok\r\n", 0), 0u);
        EXPECT_FALSE(outcome.cutShort);
    }
}

TEST(SchannelTest, PeersThatFailVerificationGetNoRequest) {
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
        GatewayExchange exchange(TrustingTheTestCa("https://" + std::string(row.host) + ":" +
                                                   PeerPort(row.peer) + "/api/send"));
        const PostOutcome outcome = Post(exchange, kDemo);
        EXPECT_EQ(outcome.failure, row.failure);
        EXPECT_EQ(outcome.failureKind, FailureKind::Tls);
        EXPECT_EQ(exchange.LastPostProgress(), PostProgress::NothingSent);
    }
}

// Wine's SSL policy passes a chain whose issuer it does not know; the
// chain's own bits refuse it.
TEST(SchannelTest, WithoutTheTestCaTheSystemStoreDecides) {
    ExchangeSettings settings =
        TrustingTheTestCa("https://localhost:" + PeerPort("good") + "/api/send");
    settings.trustedCertificates.clear();
    GatewayExchange exchange(settings);
    EXPECT_EQ(Post(exchange, kDemo).failure,
              "Certificate verification failed: Unable to get local issuer certificate.");
}

TEST(SchannelTest, TrustedCertificatesThatCannotBeReadFailThePost) {
    ExchangeSettings settings =
        TrustingTheTestCa("https://localhost:" + PeerPort("good") + "/api/send");
    settings.trustedCertificates = "-----BEGIN CERTIFICATE-----\nbm90IGEgY2VydA==\n"
                                   "-----END CERTIFICATE-----\n";
    GatewayExchange exchange(settings);
    EXPECT_EQ(Post(exchange, kDemo).failure,
              "Certificate verification failed: Cannot read the trusted certificates: a "
              "certificate is damaged.");
}

// Accepts one plain connection, keeps what it receives up to the end of a
// request with a Content-Length, and answers it.
class PlainRecorder {
  public:
    PlainRecorder() : m_acceptor(m_io, {asio::ip::make_address_v4("127.0.0.1"), 0}) {
        m_thread = std::thread([this] { Serve(); });
    }
    ~PlainRecorder() { m_thread.join(); }
    int Port() const { return m_acceptor.local_endpoint().port(); }
    // Once the exchange is over.
    const std::string& Received() const { return m_received; }

  private:
    void Serve() {
        asio::error_code error;
        asio::ip::tcp::socket socket(m_io);
        m_acceptor.accept(socket, error);
        char buffer[4096];
        while (!error && !Complete()) {
            const std::size_t count = socket.read_some(asio::buffer(buffer), error);
            m_received.append(buffer, count);
        }
        asio::write(socket,
                    asio::buffer(std::string_view("HTTP/1.1 200 OK\r\n"
                                                  "Content-Length: 2\r\n\r\nok")),
                    error);
    }
    bool Complete() const {
        const std::size_t end = m_received.find("\r\n\r\n");
        const std::size_t length = m_received.find("Content-Length: ");
        return end != std::string::npos && length != std::string::npos &&
               m_received.size() >= end + 4 + std::stoul(m_received.substr(length + 16));
    }

    asio::io_context m_io;
    asio::ip::tcp::acceptor m_acceptor;
    std::thread m_thread;
    std::string m_received;
};

TEST(SchannelTest, TheRequestInsideTlsIsThePlainOne) {
    std::string plain;
    {
        PlainRecorder recorder;
        const std::string port = std::to_string(recorder.Port());
        GatewayExchange exchange(ShortLimits("http://127.0.0.1:" + port + "/api/send?v=1"));
        ASSERT_EQ(Post(exchange, kDemo).failure, "");
        plain = recorder.Received();
        plain.replace(plain.find(port), port.size(), PeerPort("recording"));
    }
    ExchangeSettings settings =
        TrustingTheTestCa("https://127.0.0.1:" + PeerPort("recording") + "/api/send?v=1");
    settings.readTimeout = milliseconds(1000);
    {
        GatewayExchange exchange(settings);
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
    // came after it but the close_notify.
    EXPECT_TRUE(recorded.find(plain + "DONE\n") != std::string::npos);
}

// Accepts one connection, reads what comes first, answers `answer` (or
// nothing) and closes.
class OneShotPeer {
  public:
    explicit OneShotPeer(std::string answer)
        : m_acceptor(m_io, {asio::ip::make_address_v4("127.0.0.1"), 0}),
          m_answer(std::move(answer)) {
        m_thread = std::thread([this] {
            asio::error_code error;
            asio::ip::tcp::socket socket(m_io);
            m_acceptor.accept(socket, error);
            char buffer[4096];
            socket.read_some(asio::buffer(buffer), error);
            asio::write(socket, asio::buffer(m_answer), error);
            socket.close(error);
        });
    }
    ~OneShotPeer() { m_thread.join(); }
    std::string Port() const { return std::to_string(m_acceptor.local_endpoint().port()); }

  private:
    asio::io_context m_io;
    asio::ip::tcp::acceptor m_acceptor;
    std::string m_answer;
    std::thread m_thread;
};

TEST(SchannelTest, PeersThatSpeakNoTls) {
    struct Row {
        const char* name;
        std::string answer;
        const char* failure;
    } rows[] = {
        {"an http server", "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n",
         "TLS handshake failed: Wrong version number."},
        {"one that closes", "", "TLS handshake failed: Unexpected eof while reading."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OneShotPeer peer(row.answer);
        GatewayExchange exchange(TrustingTheTestCa("https://127.0.0.1:" + peer.Port() + "/"));
        const PostOutcome outcome = Post(exchange, kDemo);
        EXPECT_EQ(outcome.failure, row.failure);
        EXPECT_EQ(outcome.failureKind, FailureKind::Tls);
    }
}

// A peer that takes the connection and says nothing.
TEST(SchannelTest, ASilentPeerIsCancelledOrTimedOut) {
    asio::io_context io;
    asio::ip::tcp::acceptor silent(io, {asio::ip::make_address_v4("127.0.0.1"), 0});
    const std::string address =
        "https://127.0.0.1:" + std::to_string(silent.local_endpoint().port()) + "/";
    {
        ExchangeSettings settings = TrustingTheTestCa(address);
        settings.readTimeout = milliseconds(300);
        GatewayExchange exchange(settings);
        EXPECT_EQ(Post(exchange, kDemo).failure, "Read Timeout");
    }
    GatewayExchange exchange(TrustingTheTestCa(address));
    int calls = 0;
    exchange.SetIdleHook([&] {
        if (++calls == 3) {
            exchange.Cancel();
        }
    });
    EXPECT_EQ(Post(exchange, kDemo).failure, "Socket Error # 10004\r\nInterrupted system call.");
    EXPECT_GE(calls, 3);
}

} // namespace
} // namespace httpsms
