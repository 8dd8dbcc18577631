#include "sending/net/TlsContext.h"

#include "sending/net/TlsChannel.h"

namespace httpsms {

Text OpenSslReason(unsigned long code) {
    if (const char* reason = ERR_reason_error_string(code)) {
        return reason;
    }
    return asio::error_code(static_cast<int>(code), asio::error::get_ssl_category()).message();
}

Text OpenSslReason(const asio::error_code& error) {
    if (error.category() == asio::error::get_ssl_category()) {
        return OpenSslReason(static_cast<unsigned long>(error.value()));
    }
    return error.message();
}

// OpenSSL's words also where OpenSSL gives no reason of its own.
Text UnexpectedEofReason() {
    return OpenSslReason(ERR_PACK(ERR_LIB_SSL, 0, SSL_R_UNEXPECTED_EOF_WHILE_READING));
}

namespace {

// TLS 1.2 offers forward-secret AEAD suites first; finite-field DHE is left
// out altogether, since OpenSSL checks only the size of the group a server
// picks, never whether it is sound.
constexpr const char* kTls12Ciphers = "ECDHE+AESGCM:ECDHE+CHACHA20:DEFAULT:!kDHE";

// A certificate with many names (10,000 of them, say) makes a chain well past
// OpenSSL's 100 KiB default.
constexpr long kMaxCertificateChain = 1024 * 1024;

} // namespace

TlsContext::TlsContext(const Text& trustedCertificates)
    : m_context(asio::ssl::context::tls_client) {
    // The host's OpenSSL configuration was applied as the context was made;
    // everything below overrides it, so that a configuration that lowers the
    // floor (the usual advice for "dh key too small") cannot lower ours.
    SSL_CTX* native = m_context.native_handle();
    SSL_CTX_set_min_proto_version(native, TLS1_2_VERSION);
    SSL_CTX_set_security_level(native, 2);
    if (SSL_CTX_set_cipher_list(native, kTls12Ciphers) != 1) {
        throw Failure::Tls(TlsFailure::Handshake, "no TLS 1.2 cipher suite is available");
    }
    SSL_CTX_set_max_cert_list(native, kMaxCertificateChain);
    m_context.set_verify_mode(asio::ssl::verify_peer);
    asio::error_code error;
    if (trustedCertificates.empty()) {
        m_context.set_default_verify_paths(error);
    } else {
        m_context.add_certificate_authority(asio::buffer(trustedCertificates), error);
        // Built-in certificates may be a private CA's intermediate: a chain
        // that reaches any of them is trusted, as if it were a root.
        X509_STORE_set_flags(SSL_CTX_get_cert_store(native), X509_V_FLAG_PARTIAL_CHAIN);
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
