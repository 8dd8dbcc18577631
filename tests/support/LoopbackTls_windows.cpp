#include "tests/support/LoopbackServer.h"
#include "tests/support/LoopbackTls.h"

namespace httpsms {

namespace {

// Wine's Schannel, which the Windows tests run on, takes a server's
// credentials but has no server side: AcceptSecurityContext answers the
// ClientHello with SEC_E_UNSUPPORTED_FUNCTION.
constexpr const char* kNoTlsServer =
    "loopback server: no TLS server on Windows (Wine's Schannel has no server side, and the "
    "test certificates are made with Linux's openssl command)";

} // namespace

std::unique_ptr<LoopbackTlsContext> MakeLoopbackTlsContext(const ServerIdentity&) {
    throw PeerUnavailable(kNoTlsServer);
}

std::string WhyThisHostCannotSpeak(int, const char* name) {
    return std::string("the loopback server speaks no ") + name + " on Windows: " + kNoTlsServer;
}

} // namespace httpsms
