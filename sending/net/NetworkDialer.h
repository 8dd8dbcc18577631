#pragma once
// The dialer of the program: a Connection (TCP, its waits in slices), the
// proxy's CONNECT, and the platform's TLS over it for https.

#include "sending/Text.h"
#include "sending/TimeLimits.h"
#include "sending/http/Dialer.h"
#include "sending/net/Connection.h"
#include "sending/net/NameLookup.h"
#include "sending/net/TlsChannel.h"

#include <chrono>
#include <cstddef>
#include <memory>

namespace httpsms {

struct NetworkDialerSettings {
    ConnectionTiming timing;
    // PEM text; empty trusts the system's store.
    Text trustedCertificates;
    // For the proxy's answer to CONNECT and for the handshake.
    std::chrono::milliseconds readTimeout = limits::kRead;
    std::size_t maxLineLength = limits::kMaxLineLength;
    NameLookup lookup = LookUpSystemName;
};

struct ExchangeSettings;

// The exchange's limits, trust and line length, for its waits here.
NetworkDialerSettings DialerSettings(const ExchangeSettings& settings);

class NetworkDialer : public Dialer {
  public:
    // `tls` speaks to an https gateway; the default is the library linked
    // in, which a program that links this dialer alone does not link.
    explicit NetworkDialer(NetworkDialerSettings settings,
                           const TlsLibrary& tls = LinkedTlsLibrary());
    ~NetworkDialer() override;

    // The proxy's answer to CONNECT is its own, not the gateway's: its
    // cookies are not kept, only a 2xx opens the tunnel (any other fails with
    // its status line, control bytes masked), and nothing is retried.
    Transport& Dial(const Route& route, const std::function<void()>& idle) override;
    Transport* Current() override;
    void Cancel() override;
    void Close() override;

  private:
    std::string OpenTunnel(const Route& route);
    void CallIdle() const;

    NetworkDialerSettings m_settings;
    const TlsLibrary* m_tlsLibrary;
    std::function<void()> m_idle;
    // One Connection serves every post and is opened afresh each time:
    // making its event loop anew for every post cost about 20 us of an
    // exchange's 130 on loopback (an epoll instance, an eventfd and a
    // timerfd, made and closed).
    Connection m_connection;
    // Made at the first https post: reading the system's trust store takes
    // a while, and a plain http gateway never needs it.
    std::shared_ptr<TlsTrust> m_tlsTrust;
    // Spoken over the connection to an https gateway, made for each post.
    std::unique_ptr<Transport> m_tls;
};

} // namespace httpsms
