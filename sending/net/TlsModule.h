#pragma once
// The network's dialer with its TLS library taken up at the first https
// connection: what the command line gives its exchange. On Linux OpenSSL's
// two libraries, mapped and bound before main, cost the command line close
// to a third of its way from start to request, and a plain http gateway
// never needs them; so there TLS is a module of its own (httpsms-tls.so)
// that the program finds through its RUNPATH, and the program itself links
// no OpenSSL. Windows' TLS library is the system's and comes linked in.

#include "sending/ExchangeSettings.h"
#include "sending/http/Dialer.h"

#include <memory>

namespace httpsms {

inline constexpr const char* kTlsModuleFile = "httpsms-tls.so";
// Returns the module's `const TlsLibrary*` (sending/net/TlsChannel.h).
inline constexpr const char* kTlsModuleEntry = "httpsms_tls_module";

// Where the module cannot be loaded, the https connection fails with a
// Failure that names the module and why.
std::unique_ptr<Dialer> MakeNetworkDialerLoadingTls(const ExchangeSettings& settings);

} // namespace httpsms
