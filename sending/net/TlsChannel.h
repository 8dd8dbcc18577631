#pragma once
// TLS to an https gateway, spoken over an open Connection (directly or
// through a proxy's tunnel), by the platform's own TLS library. The policy
// is the same on every platform: TLS 1.2 or newer, the certificate trusted
// and naming the host, verification never switched off.

#include "sending/Text.h"
#include "sending/http/Transport.h"
#include "sending/net/Connection.h"

#include <chrono>
#include <memory>
#include <string>

namespace httpsms {

// What every TLS connection of one exchange shares: the trusted
// certificates and the session the last connection left for the next.
class TlsTrust;

// `trustedCertificates` is PEM text of the certificates to trust instead of
// the system's store; empty trusts the system's store. Throws Failure when
// neither can be read.
std::shared_ptr<TlsTrust> MakeTlsTrust(const Text& trustedCertificates);

// The handshake with `host` done within `limit` over `connection`, which
// must outlive the channel. `tunnelled` is what a proxy's tunnel already
// gave past its reply: the first bytes of the peer's handshake. Throws
// Failure; the connection is then left as it is for the caller to close.
std::unique_ptr<Transport> OpenTlsChannel(Connection& connection, TlsTrust& trust,
                                          std::string tunnelled, const Text& host, int port,
                                          std::chrono::milliseconds limit);

// The reason given when the peer went away without close_notify, in the
// words of the TLS library users may look up.
Text UnexpectedEofReason();

// The two calls above as a table, so that a dialer holds no reference to
// the TLS library itself: a program may hand it the library linked in or
// one it loads when it first speaks TLS (sending/net/TlsModule.h).
struct TlsLibrary {
    std::shared_ptr<TlsTrust> (*makeTrust)(const Text& trustedCertificates);
    std::unique_ptr<Transport> (*openChannel)(Connection& connection, TlsTrust& trust,
                                              std::string tunnelled, const Text& host, int port,
                                              std::chrono::milliseconds limit);
};

// MakeTlsTrust and OpenTlsChannel of the library linked in.
const TlsLibrary& LinkedTlsLibrary();

} // namespace httpsms
