#pragma once
// The window's network, in a module of its own (httpsms-network.so): the
// sockets, the name lookup and TLS with OpenSSL. The window's start-up needs
// none of them, and linked in they cost it a good tenth of its time and
// memory (OpenSSL's libraries mapped and bound), so the module is loaded at
// the first send. The exchange sees the same dialer as anywhere else.

#include "sending/GatewayExchange.h"
#include "sending/Text.h"
#include "sending/http/Dialer.h"

#include <memory>

namespace httpsms {

// What the module offers, all of it in one table so that one symbol is
// looked up.
struct NetworkModule {
    std::unique_ptr<Dialer> (*makeDialer)(const ExchangeSettings& settings);
};

// The file name, found in the program's library search path: the package's
// private folder once installed (the program's RUNPATH), the build folder's
// before.
inline constexpr const char* kNetworkModuleFile = "httpsms-network.so";
inline constexpr const char* kNetworkModuleEntry = "httpsms_network_module";

// The module's table, the module loaded at the first call. Throws Failure
// when the module cannot be loaded.
const NetworkModule& LoadNetworkModule();

// A dialer that loads the module at its first Dial and hands every call on
// to the module's dialer.
std::unique_ptr<Dialer> MakeModuleDialer(const ExchangeSettings& settings);

} // namespace httpsms
