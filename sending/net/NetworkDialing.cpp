#include "sending/net/NetworkDialing.h"

#include "sending/ExchangeSettings.h"
#include "sending/net/NetworkDialer.h"

namespace httpsms {

std::unique_ptr<Dialer> MakeNetworkDialer(const ExchangeSettings& settings) {
    return std::make_unique<NetworkDialer>(DialerSettings(settings));
}

} // namespace httpsms
