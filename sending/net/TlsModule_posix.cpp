#include "sending/ModuleEntry.h"
#include "sending/net/NetworkDialer.h"
#include "sending/net/TlsModule.h"

#include <utility>

namespace httpsms {
namespace {

// Loaded at the first call; a load that failed is tried again at the next.
const TlsLibrary& ModuleLibrary() {
    static const TlsLibrary& library = LoadModuleTable<TlsLibrary>(kTlsModuleFile, kTlsModuleEntry);
    return library;
}

std::shared_ptr<TlsTrust> MakeTrustOfModule(const Text& trustedCertificates) {
    return ModuleLibrary().makeTrust(trustedCertificates);
}

std::unique_ptr<Transport> OpenChannelOfModule(Connection& connection, TlsTrust& trust,
                                               std::string tunnelled, const Text& host, int port,
                                               std::chrono::milliseconds limit) {
    return ModuleLibrary().openChannel(connection, trust, std::move(tunnelled), host, port, limit);
}

constexpr TlsLibrary kLoading{MakeTrustOfModule, OpenChannelOfModule};

} // namespace

std::unique_ptr<Dialer> MakeNetworkDialerLoadingTls(const ExchangeSettings& settings) {
    return std::make_unique<NetworkDialer>(DialerSettings(settings), kLoading);
}

} // namespace httpsms
