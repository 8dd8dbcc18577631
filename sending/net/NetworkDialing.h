#pragma once
// The network's dialer (sending/net/NetworkDialer.h) made for an exchange's
// settings: what the command line, the Windows window, the benchmarks and
// the tests give their exchanges. The Qt window gives one that loads it at
// its first send (app/NetworkModule.h).

#include "sending/ExchangeSettings.h"
#include "sending/GatewayExchange.h"
#include "sending/http/Dialer.h"

#include <memory>

namespace httpsms {

std::unique_ptr<Dialer> MakeNetworkDialer(const ExchangeSettings& settings);

// An exchange that opens its connections through the network's dialer.
GatewayExchange MakeNetworkExchange(const ExchangeSettings& settings = {});

} // namespace httpsms
