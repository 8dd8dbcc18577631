#pragma once
// The head of the one request the exchange sends: request line, a fixed set
// of header lines in a fixed order, and the empty line. Nothing else is ever
// sent (no Connection, Expect, Accept-Encoding or Authorization).

#include "sending/Secret.h"
#include "sending/Text.h"
#include "sending/http/Url.h"

#include <cstddef>
#include <string_view>

namespace httpsms {

struct RequestHeadFields {
    Url gateway;
    bool throughProxy = false;
    Text proxyUserName;
    // A view of the password its owner holds as a Secret, for this one
    // call: the fields hold no copy of it.
    std::string_view proxyPassword;
    std::size_t contentLength = 0;
    Text cookieHeader; // empty: no Cookie line
};

// "POST <target> HTTP/1.1" CR LF, the header lines each ended by CR LF, and
// the empty line. The target is the path, or the absolute address through a
// proxy. Proxy-Authorization is written only through a proxy and only when
// the proxy user name is not empty; it carries the proxy password, so the
// result must never be logged or shown.
Secret BuildRequestHead(const RequestHeadFields& fields);

// The head that asks the proxy for a tunnel to an https gateway:
// "CONNECT host:port HTTP/1.1", Host with the same host:port, User-Agent,
// and Proxy-Authorization when the proxy user name is not empty. It carries
// the proxy password, so it must never be logged or shown either.
Secret BuildConnectHead(const Url& gateway, const Text& proxyUserName,
                        std::string_view proxyPassword);

} // namespace httpsms
