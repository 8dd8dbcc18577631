#pragma once
// A TLS server's certificate and key, as files a server reads.

#include <filesystem>

namespace httpsms {

struct ServerIdentity {
    std::filesystem::path certificate; // PEM, the leaf only
    std::filesystem::path key;         // PEM, unencrypted
};

} // namespace httpsms
