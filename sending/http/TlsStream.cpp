#include "sending/http/TlsStream.h"

#include "sending/http/ExchangeFailures.h"

#include <openssl/x509v3.h>

namespace httpsms {
namespace {

// The number Write reports when its limit passes; Handshake and ReadSome throw ReadTimeout
// instead.
constexpr int kTimedOut = 10060;

bool IsIpLiteral(const Text& host) {
    asio::error_code error;
    asio::ip::make_address(host, error);
    return !error;
}

bool IsTlsError(const asio::error_code& error) {
    return error.category() == asio::error::get_ssl_category();
}

} // namespace

TlsStream::TlsStream(Connection& connection, TlsContext& context, std::string received)
    : m_connection(connection), m_context(context),
      m_stream(SocketAfterReceived(connection.Socket(), std::move(received)), context.Native()) {}

TlsStream::~TlsStream() {
    Close();
}

void TlsStream::Handshake(const Text& host, int port, std::chrono::milliseconds limit) {
    SSL* ssl = m_stream.native_handle();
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

    asio::error_code error;
    bool done = false;
    m_stream.async_handshake(asio::ssl::stream_base::client, [&](const asio::error_code& result) {
        error = result;
        done = true;
    });
    if (!m_connection.Await(done, limit)) {
        throw Failure(ExchangeFailure::ReadTimeout);
    }
    if (error) {
        m_context.ForgetSession();
        ThrowHandshakeFailure(error);
    }
    m_secured = true;
}

void TlsStream::ThrowHandshakeFailure(const asio::error_code& error) {
    if (error == asio::ssl::error::stream_truncated || error == asio::error::eof) {
        throw Failure::Tls(TlsFailure::Handshake, UnexpectedEofReason());
    }
    if (!IsTlsError(error)) {
        throw Failure::Socket(SocketErrorNumber(error));
    }
    const long verified = SSL_get_verify_result(m_stream.native_handle());
    if (verified != X509_V_OK) {
        throw Failure::Tls(TlsFailure::CertificateVerification,
                           X509_verify_cert_error_string(verified));
    }
    throw Failure::Tls(TlsFailure::Handshake, OpenSslReason(error));
}

void TlsStream::ThrowStreamFailure(const asio::error_code& error) {
    if (!IsTlsError(error)) {
        throw Failure::Socket(SocketErrorNumber(error));
    }
    throw Failure::Tls(TlsFailure::Record, OpenSslReason(error));
}

void TlsStream::Write(std::string_view bytes) {
    asio::error_code error;
    bool done = false;
    asio::async_write(m_stream, asio::buffer(bytes.data(), bytes.size()),
                      [&](const asio::error_code& result, std::size_t) {
                          error = result;
                          done = true;
                      });
    if (!m_connection.Await(done, m_connection.Timing().writeTimeout)) {
        throw Failure::Socket(kTimedOut);
    }
    if (error) {
        ThrowStreamFailure(error);
    }
}

bool TlsStream::ReadSome(std::string& into, std::size_t limit, std::chrono::milliseconds timeout) {
    if (!IsOpen()) {
        return false;
    }
    const std::size_t kept = into.size();
    const asio::error_code error = m_connection.AwaitRead(
        into, limit, timeout, [this](asio::mutable_buffer room, auto handler) {
            m_stream.async_read_some(room, std::move(handler));
        });
    if (error == asio::error::eof || error == asio::ssl::error::stream_truncated) {
        m_peerClosed = true;
        m_cutShort = error == asio::ssl::error::stream_truncated;
        return into.size() > kept;
    }
    if (error) {
        m_peerClosed = true;
        m_lostBySocketError = !IsTlsError(error);
        ThrowStreamFailure(error);
    }
    return true;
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

void TlsStream::Close() {
    if (m_secured && m_connection.Socket().is_open()) {
        m_context.KeepSession(m_stream.native_handle(), m_peer);
        // The close_notify goes out as the shutdown starts; closing the
        // socket then ends the wait for the peer's at once.
        bool done = false;
        m_stream.async_shutdown([&done](const asio::error_code&) { done = true; });
        m_connection.Close();
        m_connection.Finish(done);
    }
    m_secured = false;
    m_connection.Close();
}

} // namespace httpsms
