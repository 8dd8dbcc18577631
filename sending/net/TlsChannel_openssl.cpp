#include "sending/net/TlsChannel.h"
#include "sending/net/TlsContext.h"
#include "sending/net/TlsStream.h"

#include <utility>

namespace httpsms {

class TlsTrust {
  public:
    explicit TlsTrust(const Text& trustedCertificates) : context(trustedCertificates) {}
    TlsContext context;
};

std::shared_ptr<TlsTrust> MakeTlsTrust(const Text& trustedCertificates) {
    return std::make_shared<TlsTrust>(trustedCertificates);
}

std::unique_ptr<Transport> OpenTlsChannel(Connection& connection, TlsTrust& trust,
                                          std::string tunnelled, const Text& host, int port,
                                          std::chrono::milliseconds limit) {
    auto stream = std::make_unique<TlsStream>(connection, trust.context, std::move(tunnelled));
    stream->Handshake(host, port, limit);
    return stream;
}

} // namespace httpsms
