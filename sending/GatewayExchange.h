#pragma once
// One HTTP/1.1 exchange with the gateway per recipient: the form-encoded POST,
// directly or through an HTTP proxy, over TCP or TLS, and the reply text or
// failure message.

#include "sending/ExchangeSettings.h"
#include "sending/Failure.h"
#include "sending/Text.h"
#include "sending/http/Dialer.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

namespace httpsms {

// Called at every waiting point of an exchange: after every connect slice
// and idle slice in which nothing happened, and at least once an idle slice
// while data keeps coming. The window processes its pending events here; the
// core knows nothing of the window.
using IdleHook = std::function<void()>;

// How far the last PostRequest got. A front end that offers to send again
// must not offer a message the gateway may already have acted on.
enum class PostProgress {
    // Failed before the whole request was written: no connection, a proxy
    // that refused the tunnel, a failed handshake, a write cut short.
    NothingSent,
    // The whole request was written and nothing read since shows what the
    // gateway did with it: no reply, a reply cut short, a time-out, a cancel,
    // or a status that is no client error (1xx, 3xx, 5xx, a 2xx with a
    // Location). The gateway may have received it.
    RequestWritten,
    // A final reply shows what became of the request: a success read whole,
    // or a whole status line with a 4xx code (the gateway, or a proxy before
    // it, did not take it).
    Answered,
};

// How many bytes `message` takes in the request body once form encoded (the
// "M=" value), for a front end that reports it before sending.
std::size_t EncodedMessageSize(std::string_view message);

// What a program's entry hands its front end, so that the front end makes
// its exchange with the dialer that program needs (the network's is
// sending/net/NetworkDialing.h).
using DialerFactory = std::function<std::unique_ptr<Dialer>(const ExchangeSettings& settings)>;

class GatewayExchange {
  public:
    // Opens its connections through `dialer`; the settings' limits that the
    // dialer's waits apply are the dialer's own, given it when it was made.
    GatewayExchange(ExchangeSettings settings, std::unique_ptr<Dialer> dialer);
    ~GatewayExchange();
    GatewayExchange(const GatewayExchange&) = delete;
    GatewayExchange& operator=(const GatewayExchange&) = delete;

    // Stored unchanged for every later PostRequest; an empty host means no
    // proxy. The password goes only into Proxy-Authorization, never elsewhere;
    // the exchange keeps it, and what it builds from it, in Secrets (the
    // caller wipes its own).
    void ApplyProxy(const Text& host, int port, const Text& userName, std::string_view password);

    // Posts "CID=..&CPW=..&N=..&M=.." on a new connection. `replyText` is
    // filled before this returns or throws: the body on success; after a
    // failure, what had been kept of a success reply's body (usually
    // nothing). It never keeps an earlier call's value, and holds the bytes
    // as received: a front end that shows or logs it masks it first
    // (MaskControlBytes). Throws Failure; a reply that is no success fails
    // with its status line, control bytes but TAB already masked.
    // The exchange keeps no copy of `password` but in Secrets.
    void PostRequest(const Text& userName, std::string_view password, const Text& number,
                     const Text& message, Text& replyText);

    // Of the PostRequest that returned or threw last; NothingSent before any.
    PostProgress LastPostProgress() const;

    // True while a connection is held whose closing by the peer has not been
    // noticed. Never throws.
    bool ConnectionOpen() const;

    // Closes the open connection, if any. Called from the idle hook while a
    // PostRequest waits, it cancels that wait instead (see Cancel), since the
    // connection is still in use. Never throws.
    void DropConnection();

    void SetIdleHook(IdleHook hook);

    // Gives up the wait in progress (meant to be called from the idle hook):
    // it fails with "Socket Error # 10004", CR LF, "Interrupted system call.".
    // Applies to the PostRequest in progress only; the next one starts afresh.
    void Cancel();

  private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace httpsms
