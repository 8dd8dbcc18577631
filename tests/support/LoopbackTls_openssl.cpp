#include "tests/support/LoopbackServer.h"
#include "tests/support/LoopbackTls.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

namespace httpsms {
namespace {

struct ContextFree {
    void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};
using ContextHandle = std::unique_ptr<SSL_CTX, ContextFree>;

ContextHandle MakeServerContext(const ServerIdentity& identity) {
    ContextHandle context(SSL_CTX_new(TLS_server_method()));
    if (!context) {
        throw std::runtime_error("loopback server: SSL_CTX_new failed");
    }
    SSL_CTX_set_security_level(context.get(), 0);
    if (SSL_CTX_set_min_proto_version(context.get(), TLS1_2_VERSION) != 1 ||
        SSL_CTX_use_certificate_chain_file(context.get(), identity.certificate.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(context.get(), identity.key.c_str(), SSL_FILETYPE_PEM) != 1) {
        ERR_clear_error();
        throw std::runtime_error("loopback server: cannot use " + identity.certificate.string());
    }
    if (!identity.tls12Ciphers.empty()) {
        // Hosts build OpenSSL without some suites (finite-field DHE for one):
        // such a peer cannot be made here, which says nothing of the client.
        if (SSL_CTX_set_max_proto_version(context.get(), TLS1_2_VERSION) != 1 ||
            SSL_CTX_set_cipher_list(context.get(), identity.tls12Ciphers.c_str()) != 1 ||
            SSL_CTX_set_dh_auto(context.get(), 1) != 1) {
            ERR_clear_error();
            throw PeerUnavailable("loopback server: this host's OpenSSL offers none of the TLS 1.2 "
                                  "suites " +
                                  identity.tls12Ciphers);
        }
    }
    return context;
}

// OpenSSL over two memory buffers: what the socket brought in, what is to
// go out on it.
class OpensslSession : public LoopbackTlsSession {
  public:
    explicit OpensslSession(SSL_CTX* context)
        : m_tls(SSL_new(context)), m_in(BIO_new(BIO_s_mem())), m_out(BIO_new(BIO_s_mem())) {
        if (m_tls == nullptr || m_in == nullptr || m_out == nullptr) {
            throw std::runtime_error("loopback server: SSL_new failed");
        }
        SSL_set_bio(m_tls, m_in, m_out);
        SSL_set_accept_state(m_tls);
    }
    ~OpensslSession() override {
        SSL_free(m_tls);
        ERR_clear_error();
    }
    OpensslSession(const OpensslSession&) = delete;
    OpensslSession& operator=(const OpensslSession&) = delete;

    void Take(std::string_view bytes) override {
        BIO_write(m_in, bytes.data(), static_cast<int>(bytes.size()));
    }
    Text TakeOutput() override {
        Text output;
        char buffer[16384];
        int got = 0;
        while ((got = BIO_read(m_out, buffer, sizeof buffer)) > 0) {
            output.append(buffer, static_cast<std::size_t>(got));
        }
        return output;
    }
    Step Handshake() override { return StepOf(SSL_do_handshake(m_tls)); }
    bool Resumed() const override { return SSL_session_reused(m_tls) == 1; }
    Step Read(Text& data) override {
        char buffer[16384];
        const int got = SSL_read(m_tls, buffer, sizeof buffer);
        if (got > 0) {
            data.append(buffer, static_cast<std::size_t>(got));
            return Step::Done;
        }
        if (SSL_get_error(m_tls, got) == SSL_ERROR_ZERO_RETURN) {
            m_closeNotified = true;
        }
        return StepOf(got);
    }
    bool CloseNotified() const override { return m_closeNotified; }
    bool Write(std::string_view bytes) override {
        // Into memory, so the whole of it at once.
        return bytes.empty() || SSL_write(m_tls, bytes.data(), static_cast<int>(bytes.size())) ==
                                    static_cast<int>(bytes.size());
    }
    void Close() override { SSL_shutdown(m_tls); }
    // One still waiting to go out is sent before the next is scheduled.
    bool UpdateKeys() override {
        if (SSL_get_key_update_type(m_tls) == SSL_KEY_UPDATE_NONE &&
            SSL_key_update(m_tls, SSL_KEY_UPDATE_NOT_REQUESTED) != 1) {
            ERR_clear_error();
            return false;
        }
        return SSL_do_handshake(m_tls) == 1;
    }

  private:
    Step StepOf(int result) {
        if (result > 0) {
            return Step::Done;
        }
        const int error = SSL_get_error(m_tls, result);
        if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
            return Step::WantsMore;
        }
        ERR_clear_error();
        return Step::Ended;
    }

    SSL* m_tls;
    BIO* m_in;
    BIO* m_out;
    bool m_closeNotified = false;
};

class OpensslContext : public LoopbackTlsContext {
  public:
    explicit OpensslContext(ContextHandle context) : m_context(std::move(context)) {}
    std::unique_ptr<LoopbackTlsSession> NewSession() override {
        return std::make_unique<OpensslSession>(m_context.get());
    }

  private:
    ContextHandle m_context;
};

} // namespace

std::unique_ptr<LoopbackTlsContext> MakeLoopbackTlsContext(const ServerIdentity& identity) {
    return std::make_unique<OpensslContext>(MakeServerContext(identity));
}

std::string WhyThisHostCannotSpeak(int tlsVersion, const char* name) {
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    SSL* probe = nullptr;
    STACK_OF(SSL_CIPHER)* ciphers = nullptr;
    if (context != nullptr) {
        SSL_CTX_set_security_level(context, 0);
        if (SSL_CTX_set_min_proto_version(context, tlsVersion) == 1 &&
            SSL_CTX_set_max_proto_version(context, tlsVersion) == 1 &&
            SSL_CTX_set_cipher_list(context, "DEFAULT@SECLEVEL=0") == 1) {
            probe = SSL_new(context);
        }
    }
    if (probe != nullptr) {
        ciphers = SSL_get1_supported_ciphers(probe);
    }
    const bool speaks = ciphers != nullptr && sk_SSL_CIPHER_num(ciphers) > 0;
    sk_SSL_CIPHER_free(ciphers);
    SSL_free(probe);
    SSL_CTX_free(context);
    ERR_clear_error();
    return speaks ? std::string() : std::string("this host's OpenSSL cannot speak ") + name;
}

} // namespace httpsms
