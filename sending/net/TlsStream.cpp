#include "sending/net/TlsStream.h"

#include "sending/net/SocketErrorNumber.h"
#include "sending/net/TlsChannel.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <openssl/err.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>

namespace httpsms {
namespace {

constexpr int kTimedOut = 10060;

// About one record of the largest size: what a peer may make one call take.
constexpr std::size_t kReadBudget = 17 * 1024;

bool IsIpLiteral(const Text& host) {
    asio::error_code error;
    asio::ip::make_address(host, error);
    return !error;
}

TlsSocketBio& Of(BIO* bio) {
    return *static_cast<TlsSocketBio*>(BIO_get_data(bio));
}

int ReadSocket(BIO* bio, char* into, int size) {
    TlsSocketBio& socket = Of(bio);
    BIO_clear_retry_flags(bio);
    if (size <= 0) {
        return 0;
    }
    if (!socket.received.empty()) {
        const std::size_t count = std::min(socket.received.size(), static_cast<std::size_t>(size));
        std::memcpy(into, socket.received.data(), count);
        socket.received.erase(0, count);
        return static_cast<int>(count);
    }
    if (socket.budget == 0) {
        BIO_set_retry_read(bio);
        return -1;
    }
    const std::size_t wanted = std::min(socket.budget, static_cast<std::size_t>(size));
    const ssize_t got = recv(socket.socket, into, wanted, MSG_DONTWAIT);
    if (got > 0) {
        socket.budget -= static_cast<std::size_t>(got);
        return static_cast<int>(got);
    }
    if (got == 0) {
        socket.ended = true;
        return 0;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
        BIO_set_retry_read(bio);
    } else {
        socket.error = errno;
    }
    return -1;
}

int WriteSocket(BIO* bio, const char* bytes, int size) {
    TlsSocketBio& socket = Of(bio);
    BIO_clear_retry_flags(bio);
    const ssize_t sent =
        send(socket.socket, bytes, static_cast<std::size_t>(size), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sent >= 0) {
        return static_cast<int>(sent);
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
        BIO_set_retry_write(bio);
    } else {
        socket.error = errno;
    }
    return -1;
}

long ControlSocket(BIO* bio, int command, long, void*) {
    switch (command) {
    case BIO_CTRL_FLUSH:
        return 1;
    case BIO_CTRL_EOF:
        // OpenSSL names a close without close_notify only when it knows
        // the stream ended.
        return Of(bio).ended ? 1 : 0;
    default:
        return 0;
    }
}

const BIO_METHOD* SocketMethod() {
    static BIO_METHOD* const method = [] {
        BIO_METHOD* made =
            BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "httpsms socket");
        BIO_meth_set_read(made, ReadSocket);
        BIO_meth_set_write(made, WriteSocket);
        BIO_meth_set_ctrl(made, ControlSocket);
        BIO_meth_set_create(made, [](BIO* bio) {
            BIO_set_init(bio, 1);
            return 1;
        });
        return made;
    }();
    return method;
}

bool IsUnexpectedEof(unsigned long reason) {
    return ERR_GET_LIB(reason) == ERR_LIB_SSL &&
           ERR_GET_REASON(reason) == SSL_R_UNEXPECTED_EOF_WHILE_READING;
}

int SocketFailureNumber(int error) {
    return SocketErrorNumber(std::error_code(error, std::system_category()));
}

} // namespace

TlsStream::TlsStream(Connection& connection, TlsContext& context, std::string received)
    : m_connection(connection), m_context(context),
      m_ssl(SSL_new(context.Native().native_handle())) {
    if (!m_ssl) {
        throw Failure::Tls(TlsFailure::Handshake, OpenSslReason(ERR_get_error()));
    }
    m_bio.socket = connection.Socket().native_handle();
    m_bio.received = std::move(received);
    BIO* bio = BIO_new(SocketMethod());
    if (bio == nullptr) {
        throw Failure::Tls(TlsFailure::Handshake, OpenSslReason(ERR_get_error()));
    }
    BIO_set_data(bio, &m_bio);
    SSL_set_bio(m_ssl.get(), bio, bio);
    // A record's header and body in one receive, most often the whole reply.
    SSL_set_read_ahead(m_ssl.get(), 1);
}

TlsStream::~TlsStream() {
    Close();
}

std::optional<TlsStream::Outcome> TlsStream::Drive(const std::function<int(SSL*)>& call,
                                                   std::chrono::milliseconds limit) {
    const ConnectionTiming& timing = m_connection.Timing();
    const auto deadline = timing.clock() + limit;
    for (;;) {
        ERR_clear_error();
        m_bio.budget = kReadBudget;
        m_bio.error = 0;
        Outcome outcome;
        outcome.result = call(m_ssl.get());
        outcome.error = SSL_get_error(m_ssl.get(), outcome.result);
        if (outcome.error != SSL_ERROR_WANT_READ && outcome.error != SSL_ERROR_WANT_WRITE) {
            outcome.reason = ERR_get_error();
            outcome.socketError = m_bio.error;
            return outcome;
        }
        asio::error_code waited;
        bool done = false;
        m_connection.Socket().async_wait(outcome.error == SSL_ERROR_WANT_READ
                                             ? asio::socket_base::wait_read
                                             : asio::socket_base::wait_write,
                                         [&](const asio::error_code& result) {
                                             waited = result;
                                             done = true;
                                         });
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - timing.clock());
        if (!m_connection.Await(done, std::max(left, std::chrono::milliseconds(0)))) {
            return std::nullopt;
        }
        if (waited) {
            outcome.result = -1;
            outcome.error = SSL_ERROR_SYSCALL;
            outcome.socketError = waited.value();
            return outcome;
        }
    }
}

void TlsStream::Handshake(const Text& host, int port, std::chrono::milliseconds limit) {
    SSL* ssl = m_ssl.get();
    if (IsIpLiteral(host)) {
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), host.c_str());
    } else {
        // "host.example." names the same host as "host.example", but neither
        // a server name nor a certificate's names carry the final dot.
        const Text name =
            !host.empty() && host.back() == '.' ? host.substr(0, host.size() - 1) : host;
        SSL_set_tlsext_host_name(ssl, name.c_str());
        SSL_set_hostflags(ssl, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        SSL_set1_host(ssl, name.c_str());
    }
    m_peer = host + ":" + std::to_string(port);
    m_context.OfferSession(ssl, m_peer);

    const auto outcome = Drive([](SSL* connecting) { return SSL_connect(connecting); }, limit);
    if (!outcome) {
        throw Failure(ExchangeFailure::ReadTimeout);
    }
    if (outcome->result != 1) {
        m_context.ForgetSession();
        ThrowHandshakeFailure(*outcome);
    }
    m_secured = true;
}

void TlsStream::ThrowHandshakeFailure(const Outcome& outcome) {
    if (outcome.socketError != 0) {
        throw Failure::Socket(SocketFailureNumber(outcome.socketError));
    }
    if (outcome.reason == 0 || IsUnexpectedEof(outcome.reason)) {
        throw Failure::Tls(TlsFailure::Handshake, UnexpectedEofReason());
    }
    const long verified = SSL_get_verify_result(m_ssl.get());
    if (verified != X509_V_OK) {
        throw Failure::Tls(TlsFailure::CertificateVerification,
                           X509_verify_cert_error_string(verified));
    }
    throw Failure::Tls(TlsFailure::Handshake, OpenSslReason(outcome.reason));
}

void TlsStream::ThrowStreamFailure(const Outcome& outcome) {
    if (outcome.socketError != 0) {
        throw Failure::Socket(SocketFailureNumber(outcome.socketError));
    }
    throw Failure::Tls(TlsFailure::Record,
                       outcome.reason != 0 ? OpenSslReason(outcome.reason) : UnexpectedEofReason());
}

void TlsStream::Write(std::string_view bytes) {
    if (bytes.empty()) {
        return;
    }
    const auto outcome = Drive(
        [bytes](SSL* ssl) { return SSL_write(ssl, bytes.data(), static_cast<int>(bytes.size())); },
        m_connection.Timing().writeTimeout);
    if (!outcome) {
        throw Failure::Socket(kTimedOut);
    }
    if (outcome->result <= 0) {
        ThrowStreamFailure(*outcome);
    }
}

bool TlsStream::ReadSome(std::string& into, std::size_t limit, std::chrono::milliseconds timeout) {
    if (!IsOpen()) {
        return false;
    }
    if (limit == 0) {
        return true;
    }
    const std::size_t wanted = std::min<std::size_t>(limit, 1 << 30);
    char* room = m_connection.ReadRoom(wanted);
    const auto outcome =
        Drive([room, wanted](SSL* ssl) { return SSL_read(ssl, room, static_cast<int>(wanted)); },
              timeout);
    if (outcome && outcome->result > 0) {
        into.append(room, static_cast<std::size_t>(outcome->result));
    }
    if (!outcome) {
        throw Failure(ExchangeFailure::ReadTimeout);
    }
    if (outcome->result > 0) {
        return true;
    }
    if (outcome->error == SSL_ERROR_ZERO_RETURN) {
        m_peerClosed = true;
        return false;
    }
    if (outcome->socketError == 0 && (outcome->reason == 0 || IsUnexpectedEof(outcome->reason))) {
        m_peerClosed = true;
        m_cutShort = true;
        return false;
    }
    m_peerClosed = true;
    m_lostBySocketError = outcome->socketError != 0;
    ThrowStreamFailure(*outcome);
}

bool TlsStream::IsOpen() const {
    return m_connection.IsOpen() && !m_peerClosed;
}

bool TlsStream::LostBySocketError() const {
    return m_lostBySocketError;
}

bool TlsStream::CutShort() const {
    return m_cutShort;
}

Text TlsStream::CutShortReason() const {
    return UnexpectedEofReason();
}

void TlsStream::Close() {
    if (m_secured && m_connection.Socket().is_open()) {
        m_context.KeepSession(m_ssl.get(), m_peer);
        // The close_notify goes out at once; the peer's is not waited for.
        ERR_clear_error();
        m_bio.budget = 0;
        SSL_shutdown(m_ssl.get());
    }
    m_secured = false;
    m_connection.Close();
}

} // namespace httpsms
