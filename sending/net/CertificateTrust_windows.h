#pragma once
// Whether a TLS peer's certificate is trusted and names the host, decided
// by the platform's chain engine and its SSL policy, and by the chain's own
// error bits besides: Wine's policy passes a chain whose issuer is unknown.

#include "sending/Text.h"

#include <string>
#include <vector>
// clang-format off
#include <windows.h>
#include <wincrypt.h>
// clang-format on

namespace httpsms {

class CertificateTrust {
  public:
    // `trustedCertificates` is PEM text of the only certificates to trust
    // (roots or intermediates); empty trusts the system's store. Throws
    // Failure when the text holds no certificate that can be read.
    explicit CertificateTrust(const Text& trustedCertificates);
    ~CertificateTrust();
    CertificateTrust(const CertificateTrust&) = delete;
    CertificateTrust& operator=(const CertificateTrust&) = delete;

    // Empty when `leaf`, with the certificates its store holds (those the
    // peer sent), is trusted for `host` (no trailing dot); otherwise why
    // not, in OpenSSL's words where the cause is one OpenSSL names.
    Text Refusal(const CERT_CONTEXT* leaf, const Text& host) const;

  private:
    // The first element of the chain that is one of the built-in
    // certificates, byte for byte; -1 for none.
    int FirstBuiltIn(const CERT_SIMPLE_CHAIN& chain) const;
    Text UntrustedReason(const CERT_SIMPLE_CHAIN& chain, int trustedAt) const;
    // The element the chain is trusted at, the last that counts; -1 for none.
    int TrustedAt(const CERT_CHAIN_CONTEXT& chain) const;

    HCERTSTORE m_builtIn = nullptr;
    std::vector<std::string> m_builtInDer;
};

} // namespace httpsms
