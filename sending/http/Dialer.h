#pragma once
// Where the exchange opens the connection a post goes out on: TCP to the
// gateway or to the proxy, the proxy's tunnel, TLS on top. The exchange
// uses the network's by default; its tests give one that plays a transport
// in memory, so that its failure rows need no socket and no real time.

#include "sending/Text.h"
#include "sending/http/Transport.h"
#include "sending/http/Url.h"

#include <functional>
#include <string_view>

namespace httpsms {

// The gateway and the proxy (if any) of one post.
struct Route {
    Url gateway;
    Text proxyHost; // empty: no proxy
    int proxyPort = 0;
    Text proxyUserName;
    // A view of the password the exchange holds as a Secret, for one Dial:
    // the route holds no copy of it.
    std::string_view proxyPassword;
};

class Dialer {
  public:
    virtual ~Dialer() = default;

    // Closes what an earlier Dial opened and opens a new connection for one
    // post: to the gateway, or to the proxy and (for https) through its
    // tunnel, with TLS on top for https. Returns what the request goes out
    // on, valid until the next Dial or Close. `idle` is called at every
    // waiting point, of the Dial and of the returned transport's waits.
    // Throws Failure; nothing is left open after a failure.
    virtual Transport& Dial(const Route& route, const std::function<void()>& idle) = 0;

    // The transport of the last Dial while it has not been closed; null
    // otherwise.
    virtual Transport* Current() = 0;

    // Makes the wait in progress (or the next one, until the next Dial) fail
    // with socket error 10004. Meant for the idle hook.
    virtual void Cancel() = 0;

    // Never waits for the peer and never throws.
    virtual void Close() = 0;
};

} // namespace httpsms
