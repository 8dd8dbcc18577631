#pragma once
// The gateway send address, taken apart once so that the request line, the
// Host header and the peer come from one reading of it.

#include "sending/Failure.h"
#include "sending/Text.h"

#include <string_view>

namespace httpsms {

struct Url {
    Text scheme;   // "http" or "https", in lower case
    Text host;     // as written (host names are compared without regard to case)
    int port = 80; // 80 for http and 443 for https when the address names none
    Text path;     // at least "/", with the query part; never a fragment
};

// Takes "http://host[:port][/path][?query][#fragment]", or the same with
// "https". Any other scheme, a missing scheme or host, user
// information, a port outside 1 to 65535 and any byte of 0x20 or below or
// 0x7F (which would break the request line) fail with a Failure that says
// what is wrong. The fragment is dropped: it never goes on the wire.
Url ParseUrl(std::string_view address);

bool IsHttps(const Url& url);

// The host, followed by ":" and the port when the port is not the scheme's
// own (80, or 443 for https).
Text HostHeaderValue(const Url& url);

// "host:port", the port always written: the target of a CONNECT request.
Text Authority(const Url& url);

// The absolute target a proxy needs: scheme "://" host ":" port path, the
// port written even when it is 80.
Text AbsoluteTarget(const Url& url);

} // namespace httpsms
