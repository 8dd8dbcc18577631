#include "sending/net/NetworkDialing.h"
#include "sending/net/TlsModule.h"

namespace httpsms {

// Schannel is loaded with the system's own libraries at no cost worth a
// module.
std::unique_ptr<Dialer> MakeNetworkDialerLoadingTls(const ExchangeSettings& settings) {
    return MakeNetworkDialer(settings);
}

} // namespace httpsms
