#pragma once
// A throw-away certificate authority and the server certificates the TLS
// tests need, made with the `openssl` command in a temporary directory when
// first asked for. Nothing goes near the system's trust store.

#include "tests/support/ServerIdentity.h"
#include "tests/support/TempDirectory.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace httpsms {

class TestCertificates {
  public:
    // Throws std::runtime_error with openssl's output when a step fails.
    TestCertificates();

    // PEM text of the test CA: what a test trusts instead of the system.
    const std::string& TrustedPem() const { return m_trustedPem; }
    const std::filesystem::path& CaFile() const { return m_caFile; }

    // Issued by the test CA for the names "localhost" and 127.0.0.1.
    const ServerIdentity& Good() const { return m_good; }
    // Issued by the test CA for localhost, but its time has passed / not come.
    const ServerIdentity& Expired() const { return m_expired; }
    const ServerIdentity& NotYetValid() const { return m_notYetValid; }
    // Issued by the test CA for "other.example" only.
    const ServerIdentity& OtherName() const { return m_otherName; }
    // For localhost and 127.0.0.1, signed by its own key.
    const ServerIdentity& SelfSigned() const { return m_selfSigned; }

    // Made when first asked for, since most tests need none of them:
    // RSA keys for localhost and 127.0.0.1 from the test CA, of 2048 bits
    // and of 1024 (too weak for OpenSSL's security level 2).
    const ServerIdentity& Rsa() const;
    const ServerIdentity& WeakRsa() const;
    // For localhost and 127.0.0.1 from an intermediate CA the test CA
    // issued; the server sends both. IntermediatePem is that CA alone.
    const ServerIdentity& ByIntermediate() const;
    const std::string& IntermediatePem() const;
    // For localhost, 127.0.0.1 and 9,998 other names: a certificate of
    // about 300 KB.
    const ServerIdentity& ManyNames() const;

    const std::filesystem::path& Directory() const { return m_directory.Path(); }

  private:
    ServerIdentity Issue(const std::string& name, const std::string& extensions,
                         const std::string& startDate, const std::string& endDate,
                         const std::vector<std::string>& newKey = {},
                         const std::vector<std::string>& signing = {}) const;
    void MakeIntermediate() const;

    TempDirectory m_directory{"httpsms-certificates"};
    std::filesystem::path m_caFile;
    std::string m_trustedPem;
    ServerIdentity m_good, m_expired, m_notYetValid, m_otherName, m_selfSigned;
    mutable std::optional<ServerIdentity> m_rsa, m_weakRsa, m_byIntermediate, m_manyNames;
    mutable std::string m_intermediatePem;
};

// One set for the whole test program: making them takes a moment.
const TestCertificates& SharedTestCertificates();

} // namespace httpsms
