#pragma once
// The dialer an exchange opens its connections with when it is given none:
// the network's (sending/http/NetworkDialer). Programs that link the whole
// core get it directly; the window links a stand-in (app/NetworkModule.h)
// that loads the sockets and TLS at its first send, since the window's
// start-up needs neither and OpenSSL alone is a good share of it.

#include "sending/Text.h"
#include "sending/http/Dialer.h"

#include <memory>

namespace httpsms {

struct ExchangeSettings;

std::unique_ptr<Dialer> MakeNetworkDialer(const ExchangeSettings& settings);

} // namespace httpsms
