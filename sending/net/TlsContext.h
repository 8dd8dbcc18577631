#pragma once
// What every TLS connection of one exchange shares: TLS 1.2 or newer, peer
// verification that cannot be switched off, the trusted certificates, and
// the session the last connection left for the next one to resume.

#include "sending/Failure.h"
#include "sending/Text.h"

#include <asio/ssl.hpp>
#include <memory>
#include <string_view>

namespace httpsms {

// OpenSSL's reason text for one of its error codes, as OpenSSL words it.
Text OpenSslReason(unsigned long code);
// The same for an error Asio reports from OpenSSL; Asio's words for any other.
Text OpenSslReason(const asio::error_code& error);

class TlsContext {
  public:
    // `trustedCertificates` is PEM text of the certificates to trust instead
    // of the system's store; empty trusts the system's store (OpenSSL's
    // default paths). Throws Failure when neither can be read.
    explicit TlsContext(const Text& trustedCertificates);
    TlsContext(const TlsContext&) = delete;
    TlsContext& operator=(const TlsContext&) = delete;

    asio::ssl::context& Native() { return m_context; }

    // A session is offered only to the peer it was made with, so a session
    // verified for one host name never stands in for another's certificate.
    void OfferSession(SSL* ssl, std::string_view peer) const;
    void KeepSession(SSL* ssl, std::string_view peer);
    void ForgetSession();

  private:
    struct SessionFree {
        void operator()(SSL_SESSION* session) const { SSL_SESSION_free(session); }
    };

    asio::ssl::context m_context;
    std::unique_ptr<SSL_SESSION, SessionFree> m_session;
    Text m_sessionPeer;
};

} // namespace httpsms
