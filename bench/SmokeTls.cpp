/*
 * Builds a short-lived CA and a server certificate signed by it, then an OpenSSL server context
 * that presents the latter. The constructor works in a fixed order, since each step uses the one
 * before: folder, CA, server certificate, CA file, context. Only the CA certificate is written to
 * disk; both private keys stay in memory. The failures it checks for print a message and end the
 * process with status 2.
 */
#include "bench/SmokeTls.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <unistd.h>

namespace httpsms::bench {
namespace {

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateFree {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;
using CertificatePtr = std::unique_ptr<X509, CertificateFree>;

[[noreturn]] void ExitWithOpenSslError(const char* what) {
    std::fprintf(stderr, "smoke-gateway: %s failed:\n", what);
    ERR_print_errors_fp(stderr);
    std::exit(2);
}

KeyPtr NewKey() {
    KeyPtr key(EVP_EC_gen("P-256"));
    if (!key) {
        ExitWithOpenSslError("making a key");
    }
    return key;
}

void AddExtension(X509* certificate, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    // The context tells OpenSSL where to look: "hash" is computed from the subject's public key
    // and "keyid" is read from the issuer's key identifier, so both must be set before this runs.
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (extension == nullptr || X509_add_ext(certificate, extension, -1) != 1) {
        ExitWithOpenSslError("adding a certificate extension");
    }
    // X509_add_ext stored a copy, so this one is still ours to free.
    X509_EXTENSION_free(extension);
}

// Signed by `issuerKey` as `issuer`, or by its own `key` when `issuer` is
// null (the CA).
CertificatePtr Issue(EVP_PKEY* key, const char* commonName, long serial, X509* issuer,
                     EVP_PKEY* issuerKey) {
    CertificatePtr certificate(X509_new());
    if (!certificate) {
        ExitWithOpenSslError("X509_new");
    }
    X509* made = certificate.get();
    // Versions count from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(made, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(made), serial);
    // Offsets are seconds from now; starting 3600 s back tolerates a peer whose clock runs a
    // little behind.
    X509_gmtime_adj(X509_getm_notBefore(made), -3600);
    X509_gmtime_adj(X509_getm_notAfter(made), 24 * 3600);
    X509_set_pubkey(made, key);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(made), "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    // For the CA the signer is the certificate itself, so its subject name must be filled in
    // before it is copied as the issuer name.
    X509* signer = issuer != nullptr ? issuer : made;
    X509_set_issuer_name(made, X509_get_subject_name(signer));
    AddExtension(made, signer, NID_subject_key_identifier, "hash");
    if (issuer == nullptr) {
        AddExtension(made, signer, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(made, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        AddExtension(made, signer, NID_authority_key_identifier, "keyid");
        AddExtension(made, signer, NID_basic_constraints, "CA:FALSE");
        AddExtension(made, signer, NID_key_usage, "critical,digitalSignature");
        AddExtension(made, signer, NID_ext_key_usage, "serverAuth");
        AddExtension(made, signer, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
    }
    // Signing comes last because the signature covers every field and extension above. The result
    // is the signature's length, 0 on failure.
    if (X509_sign(made, issuerKey, EVP_sha256()) == 0) {
        ExitWithOpenSslError("signing a certificate");
    }
    return certificate;
}

void WritePem(const std::string& path, X509* certificate) {
    // "x" makes the open fail if the file already exists.
    FILE* file = std::fopen(path.c_str(), "wx");
    const bool written = file != nullptr && PEM_write_X509(file, certificate) == 1;
    // fclose runs even after a failed PEM write, and its own result counts because buffered bytes
    // may only reach the disk here.
    if (file == nullptr || std::fclose(file) != 0 || !written) {
        std::fprintf(stderr, "smoke-gateway: cannot write %s\n", path.c_str());
        std::exit(2);
    }
}

} // namespace

SmokeTls::SmokeTls() {
    // mkdtemp replaces the X's in place, hence a writable array.
    char folder[] = "/tmp/smoke-gateway.XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        std::perror("smoke-gateway: mkdtemp");
        std::exit(2);
    }
    m_folder = folder;
    m_caFile = m_folder + "/ca.pem";
    const KeyPtr caKey = NewKey();
    const CertificatePtr ca =
        Issue(caKey.get(), "smoke-gateway throwaway CA", 1, nullptr, caKey.get());
    const KeyPtr serverKey = NewKey();
    const CertificatePtr server = Issue(serverKey.get(), "localhost", 2, ca.get(), caKey.get());
    WritePem(m_caFile, ca.get());

    m_context = SSL_CTX_new(TLS_server_method());
    static const unsigned char kSessionContext[] = "smoke-gateway";
    // The certificate goes in before the key, which OpenSSL checks against it. The context holds
    // its own references, so the local pointers may free theirs. The session context's length
    // leaves out the closing NUL: 14 - 1 = 13 bytes.
    if (m_context == nullptr || SSL_CTX_set_min_proto_version(m_context, TLS1_2_VERSION) != 1 ||
        SSL_CTX_use_certificate(m_context, server.get()) != 1 ||
        SSL_CTX_use_PrivateKey(m_context, serverKey.get()) != 1 ||
        SSL_CTX_set_session_id_context(m_context, kSessionContext, sizeof kSessionContext - 1) !=
            1) {
        ExitWithOpenSslError("making the server context");
    }
}

SmokeTls::~SmokeTls() {
    SSL_CTX_free(m_context);
    // The file goes first, as rmdir removes only an empty folder.
    unlink(m_caFile.c_str());
    rmdir(m_folder.c_str());
}

} // namespace httpsms::bench
