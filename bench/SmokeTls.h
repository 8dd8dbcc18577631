#pragma once
// The TLS side of smoke-gateway: a throwaway CA and a server certificate for
// "localhost" and 127.0.0.1 that it issues, made in memory at start (P-256
// keys, valid from an hour ago for a day), the CA written to a folder of its
// own for the bench's --trust, and the server context that presents them
// (TLS 1.2 and 1.3, sessions resumable as nginx's are).

#include <openssl/ssl.h>
#include <string>

namespace httpsms::bench {

class SmokeTls {
  public:
    // Exits with 2, after a message on stderr, when OpenSSL fails.
    SmokeTls();
    // Removes the CA file and its folder.
    ~SmokeTls();
    SmokeTls(const SmokeTls&) = delete;
    SmokeTls& operator=(const SmokeTls&) = delete;

    const std::string& CaFile() const { return m_caFile; }
    SSL_CTX* Context() const { return m_context; }

  private:
    std::string m_folder;
    std::string m_caFile;
    SSL_CTX* m_context = nullptr;
};

} // namespace httpsms::bench
