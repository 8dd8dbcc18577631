#include "sending/http/TlsChannel.h"

namespace httpsms {

class TlsTrust {};

std::shared_ptr<TlsTrust> MakeTlsTrust(const Text&) {
    return std::make_shared<TlsTrust>();
}

// This build speaks no TLS yet: an https gateway fails before anything is
// sent, with a message that says so rather than a socket error.
std::unique_ptr<Transport> OpenTlsChannel(Connection&, TlsTrust&, std::string, const Text&, int,
                                          std::chrono::milliseconds) {
    throw Failure::Tls(TlsFailure::Handshake,
                       "this Windows build has no TLS; use an http:// gateway");
}

// OpenSSL's words, so the message reads as on Linux.
Text UnexpectedEofReason() {
    return "unexpected eof while reading";
}

} // namespace httpsms
