// tls-floor-bench: the floor for one https exchange on this machine,
// OpenSSL used directly on blocking sockets. Per post: socket, connect, a
// handshake that asks what the exchange asks (the program's TLS floor, the
// chain against the same trust, the certificate naming the host, the host
// as SNI unless it is an IP literal) and offers the session the post before
// ended with, one SSL_write of the request exchange-bench's inputs make,
// SSL_read until the gateway closes, close_notify, close. No HTTP parsing
// beyond the status line's start and the body's end. The host is resolved
// once for the run, to its first IPv4 address.

#include "bench/BenchHarness.h"
#include "bench/BenchRequest.h"
#include "sending/Text.h"
#include "sending/http/Url.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <memory>
#include <netdb.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

using namespace httpsms::bench;

struct SslCtxFree {
    void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};
struct SslFree {
    void operator()(SSL* ssl) const { SSL_free(ssl); }
};
struct SessionFree {
    void operator()(SSL_SESSION* session) const { SSL_SESSION_free(session); }
};
using ContextPtr = std::unique_ptr<SSL_CTX, SslCtxFree>;
using SslPtr = std::unique_ptr<SSL, SslFree>;
using SessionPtr = std::unique_ptr<SSL_SESSION, SessionFree>;

class Socket {
  public:
    Socket() : m_fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
    ~Socket() {
        if (m_fd >= 0) {
            close(m_fd);
        }
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    int Fd() const { return m_fd; }

  private:
    int m_fd;
};

// The program's floor: TLS 1.2 at least, security level 2, TLS 1.2's
// forward-secret AEAD suites first and no finite-field DHE, chains up to
// 1 MiB, verification on, and the certificates of --trust as the only trust
// (roots or intermediates), else the system's store. Null, after a message
// on stderr, when the trust cannot be read.
ContextPtr MakeContext(const std::string& trustFile) {
    ContextPtr context(SSL_CTX_new(TLS_client_method()));
    if (!context ||
        SSL_CTX_set_cipher_list(context.get(), "ECDHE+AESGCM:ECDHE+CHACHA20:DEFAULT:!kDHE") != 1) {
        std::fprintf(stderr, "tls-floor-bench: cannot make the TLS context\n");
        return nullptr;
    }
    SSL_CTX_set_min_proto_version(context.get(), TLS1_2_VERSION);
    SSL_CTX_set_security_level(context.get(), 2);
    SSL_CTX_set_max_cert_list(context.get(), 1024 * 1024);
    SSL_CTX_set_verify(context.get(), SSL_VERIFY_PEER, nullptr);
    // The exchange takes a close without close_notify as the end of the
    // reply, so the floor does too.
    SSL_CTX_set_options(context.get(), SSL_OP_IGNORE_UNEXPECTED_EOF);
    const int loaded =
        trustFile.empty()
            ? SSL_CTX_set_default_verify_paths(context.get())
            : SSL_CTX_load_verify_locations(context.get(), trustFile.c_str(), nullptr);
    if (loaded != 1) {
        std::fprintf(stderr, "tls-floor-bench: cannot read the trusted certificates %s\n",
                     trustFile.c_str());
        return nullptr;
    }
    if (!trustFile.empty()) {
        X509_STORE_set_flags(SSL_CTX_get_cert_store(context.get()), X509_V_FLAG_PARTIAL_CHAIN);
    }
    return context;
}

class TlsFloorExchange {
  public:
    TlsFloorExchange(SSL_CTX* context, const sockaddr_in& gateway, httpsms::Text host,
                     std::string request)
        : m_context(context), m_gateway(gateway), m_host(std::move(host)),
          m_request(std::move(request)) {
        in_addr ignored{};
        m_hostIsIp = inet_pton(AF_INET, m_host.c_str(), &ignored) == 1;
        // Neither a server name nor a certificate's names carry a final dot.
        if (!m_hostIsIp && m_host.ends_with('.')) {
            m_host.pop_back();
        }
        m_reply.reserve(4096);
    }

    bool operator()() {
        const Socket socket;
        if (socket.Fd() < 0) {
            m_noteFailure("socket");
            return false;
        }
        // The program's 30 s read limit, so that a stuck gateway cannot hold
        // the run.
        const timeval limit{30, 0};
        setsockopt(socket.Fd(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        setsockopt(socket.Fd(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        if (connect(socket.Fd(), reinterpret_cast<const sockaddr*>(&m_gateway), sizeof m_gateway) !=
            0) {
            m_noteFailure("connect");
            return false;
        }
        const SslPtr ssl(SSL_new(m_context));
        if (!ssl || SSL_set_fd(ssl.get(), socket.Fd()) != 1 || !AskForHost(ssl.get())) {
            m_noteFailure("SSL_new");
            return false;
        }
        if (m_session) {
            SSL_set_session(ssl.get(), m_session.get());
        }
        m_reply.clear();
        const bool secured = Handshake(ssl.get());
        const bool done = secured && WriteInOne(ssl.get()) && ReadToClose(ssl.get());
        if (done) {
            KeepSession(ssl.get());
        }
        if (secured) {
            SSL_shutdown(ssl.get());
        }
        ERR_clear_error();
        const std::string_view reply = m_reply;
        if (done && !(reply.starts_with("HTTP/1.1 200 ") && reply.ends_with(kBenchReplyText))) {
            m_noteFailure("unexpected reply");
            return false;
        }
        return done;
    }

  private:
    bool AskForHost(SSL* ssl) const {
        if (m_hostIsIp) {
            return X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), m_host.c_str()) == 1;
        }
        SSL_set_hostflags(ssl, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        return SSL_set_tlsext_host_name(ssl, m_host.c_str()) == 1 &&
               SSL_set1_host(ssl, m_host.c_str()) == 1;
    }

    bool Handshake(SSL* ssl) {
        if (SSL_connect(ssl) == 1) {
            return true;
        }
        const long verified = SSL_get_verify_result(ssl);
        m_noteFailure(verified != X509_V_OK ? X509_verify_cert_error_string(verified)
                                            : "handshake failed");
        // A session that failed once is not offered again, as the exchange
        // forgets it.
        m_session.reset();
        return false;
    }

    // The floor makes one write: SSL_write of a request this small is one
    // record, and on a blocking socket it goes out whole or fails.
    bool WriteInOne(SSL* ssl) {
        if (SSL_write(ssl, m_request.data(), static_cast<int>(m_request.size())) ==
            static_cast<int>(m_request.size())) {
            return true;
        }
        m_noteFailure("SSL_write");
        return false;
    }

    // Appends to m_reply until the peer closes; false on a read error.
    bool ReadToClose(SSL* ssl) {
        char buffer[4096];
        for (;;) {
            const int got = SSL_read(ssl, buffer, sizeof buffer);
            if (got > 0) {
                m_reply.append(buffer, static_cast<std::size_t>(got));
                continue;
            }
            if (SSL_get_error(ssl, got) == SSL_ERROR_ZERO_RETURN) {
                return true;
            }
            m_noteFailure("SSL_read");
            return false;
        }
    }

    // As the exchange does at its close: the session the connection ended
    // with (under TLS 1.3 the last ticket the gateway sent), if it can be
    // resumed.
    void KeepSession(SSL* ssl) {
        SessionPtr session(SSL_get1_session(ssl));
        if (session && SSL_SESSION_is_resumable(session.get()) == 1) {
            m_session = std::move(session);
        }
    }

    SSL_CTX* m_context;
    sockaddr_in m_gateway;
    httpsms::Text m_host;
    bool m_hostIsIp = false;
    std::string m_request;
    std::string m_reply;
    SessionPtr m_session;
    FirstFailureNote m_noteFailure{"tls-floor-bench"};
};

// False, after a message on stderr, for anything but https to a host with
// an IPv4 address.
bool GatewayFromUrl(const std::string& address, httpsms::Url& url, sockaddr_in& gateway) {
    try {
        url = httpsms::ParseUrl(address);
    } catch (const httpsms::Failure& failure) {
        std::fprintf(stderr, "tls-floor-bench: --url: %s\n", failure.what());
        return false;
    }
    if (url.scheme != "https") {
        std::fprintf(stderr, "tls-floor-bench: --url must be https://HOST[:PORT]/PATH\n");
        return false;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(url.host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
        std::fprintf(stderr, "tls-floor-bench: no IPv4 address for %s\n", url.host.c_str());
        return false;
    }
    gateway = *reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    gateway.sin_port = htons(static_cast<std::uint16_t>(url.port));
    freeaddrinfo(found);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const HarnessOptions options = ParseHarnessOptions(argc, argv, "tls-floor", true);
    // close_notify goes to a peer that has closed already.
    std::signal(SIGPIPE, SIG_IGN);
    httpsms::Url url;
    sockaddr_in gateway{};
    if (!GatewayFromUrl(options.url, url, gateway)) {
        return 2;
    }
    const ContextPtr context = MakeContext(options.trustFile);
    if (!context) {
        return 2;
    }
    TlsFloorExchange one(context.get(), gateway, url.host,
                         BenchRequest(httpsms::HostHeaderValue(url), url.path));
    return ReportFigures(options, RunTimedLoop(options, one));
}
