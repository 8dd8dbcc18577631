// Apart from MakeNetworkDialer, so that what links the dialer alone (the
// window's network module) links no exchange with it.

#include "sending/net/NetworkDialing.h"

namespace httpsms {

GatewayExchange MakeNetworkExchange(const ExchangeSettings& settings) {
    return GatewayExchange(settings, MakeNetworkDialer(settings));
}

} // namespace httpsms
