#include "tests/support/LoopbackServer.h"
#include "tests/support/LoopbackTls.h"

namespace httpsms {

namespace {

constexpr const char* kNoTlsServer =
    "loopback server: no TLS server on Windows (the test certificates are made with Linux's "
    "openssl command, and this build makes no Schannel server)";

} // namespace

std::unique_ptr<LoopbackTlsContext> MakeLoopbackTlsContext(const ServerIdentity&) {
    throw PeerUnavailable(kNoTlsServer);
}

std::string WhyThisHostCannotSpeak(int, const char* name) {
    return std::string("the loopback server speaks no ") + name + " on Windows: " + kNoTlsServer;
}

} // namespace httpsms
