#include "sending/http/TlsContext.h"

#include "sending/http/ExchangeFailures.h"

namespace httpsms {

Text OpenSslReason(const asio::error_code& error) {
    if (error.category() == asio::error::get_ssl_category()) {
        if (const char* reason =
                ERR_reason_error_string(static_cast<unsigned long>(error.value()))) {
            return reason;
        }
    }
    return error.message();
}

TlsContext::TlsContext(const Text& trustedCertificates)
    : m_context(asio::ssl::context::tls_client) {
    SSL_CTX* native = m_context.native_handle();
    SSL_CTX_set_min_proto_version(native, TLS1_2_VERSION);
    m_context.set_verify_mode(asio::ssl::verify_peer);
    asio::error_code error;
    if (trustedCertificates.empty()) {
        m_context.set_default_verify_paths(error);
    } else {
        m_context.add_certificate_authority(asio::buffer(trustedCertificates), error);
    }
    if (error) {
        throw Failure::Tls(TlsFailure::CertificateVerification,
                           "cannot read the trusted certificates: " + OpenSslReason(error));
    }
}

void TlsContext::OfferSession(SSL* ssl, std::string_view peer) const {
    if (m_session && peer == m_sessionPeer) {
        SSL_set_session(ssl, m_session.get());
    }
}

void TlsContext::KeepSession(SSL* ssl, std::string_view peer) {
    SSL_SESSION* session = SSL_get1_session(ssl);
    if (session == nullptr) {
        return;
    }
    if (SSL_SESSION_is_resumable(session) != 1) {
        SSL_SESSION_free(session);
        return;
    }
    m_session.reset(session);
    m_sessionPeer = Text(peer);
}

void TlsContext::ForgetSession() {
    m_session.reset();
    m_sessionPeer.clear();
}

} // namespace httpsms
