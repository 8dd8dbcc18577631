#pragma once
// A TLS server's certificate and key, as files a server reads, and how the
// server speaks.

#include <filesystem>
#include <string>

namespace httpsms {

struct ServerIdentity {
    std::filesystem::path certificate; // PEM, the leaf first, then any issuers to send
    std::filesystem::path key;         // PEM, unencrypted
    // When not empty the server speaks TLS 1.2 only and offers just these
    // suites (OpenSSL's names); DHE suites get a group of the key's size.
    std::string tls12Ciphers;
};

} // namespace httpsms
