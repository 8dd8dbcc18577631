/*
 * Takes a gateway address apart into scheme, host, port and path, and puts those parts together
 * again in the forms a request needs. ParseUrl does the checking and cutting; a refusal goes
 * through FailAddress, which throws, so a Url is returned only once its checks have passed. The
 * functions after it read a finished Url, keep no state and check nothing again: they rely on the
 * lower-case scheme and the port that ParseUrl has filled in.
 */
#include "sending/http/Url.h"

#include "sending/AsciiCase.h"
#include "sending/Bytes.h"

#include <algorithm>

namespace httpsms {
namespace {

// The address is quoted in the message, so control bytes are shown as "?":
// a NUL would cut the message short and a line break would split a log line.
[[noreturn]] void FailAddress(std::string_view address, std::string_view reason) {
    throw Failure::Input("Invalid gateway address \"" + MaskControlBytes(address) +
                         "\": " + Text(reason));
}

// The blank is looked for on its own because it is no control byte, yet it would end the target
// early in a request line.
bool HoldsUnsafeByte(std::string_view text) {
    return text.find(' ') != std::string_view::npos || HoldsControlByte(text);
}

int ParsePort(std::string_view address, std::string_view digits) {
    // Five digits at most keep the sum within an int: the largest, 99999, is left to the range
    // check. "host:" with nothing after the colon is refused here rather than read as port 0.
    if (digits.empty() || digits.size() > 5) {
        FailAddress(address, "the port must be a number from 1 to 65535");
    }
    int port = 0;
    for (const char digit : digits) {
        const auto value = static_cast<unsigned char>(digit);
        if (value < '0' || value > '9') {
            FailAddress(address, "the port must be a number from 1 to 65535");
        }
        port = port * 10 + (value - '0');
    }
    if (port < 1 || port > 65535) {
        FailAddress(address, "the port must be a number from 1 to 65535");
    }
    return port;
}

} // namespace

Url ParseUrl(std::string_view address) {
    constexpr std::string_view kSeparator = "://";
    const std::size_t schemeEnd = address.find(kSeparator);
    if (schemeEnd == std::string_view::npos || schemeEnd == 0) {
        FailAddress(address, "it does not begin with \"http://\" or \"https://\"");
    }
    const std::string_view scheme = address.substr(0, schemeEnd);
    const bool https = EqualsIgnoringAsciiCase(scheme, "https");
    if (!https && !EqualsIgnoringAsciiCase(scheme, "http")) {
        FailAddress(address, "only \"http\" and \"https\" addresses are supported");
    }
    // Checked before the fragment is cut off, so a blank after "#" fails as well.
    if (HoldsUnsafeByte(address)) {
        FailAddress(address, "it contains a blank or a control character");
    }
    std::string_view rest = address.substr(schemeEnd + kSeparator.size());
    rest = rest.substr(0, rest.find('#'));
    // npos is the largest size_t, so min picks whichever mark is there; with neither, the
    // authority is the whole rest.
    const std::size_t authorityEnd = std::min(rest.find('/'), rest.find('?'));
    const std::string_view authority = rest.substr(0, authorityEnd);
    if (authority.find('@') != std::string_view::npos) {
        FailAddress(address, "user information in the address is not supported");
    }

    // Must come before the split at the first colon, which would cut "[::1]" inside the brackets.
    if (authority.find_first_of("[]") != std::string_view::npos) {
        FailAddress(address, "IPv6 hosts are not supported");
    }

    Url url;
    url.scheme = https ? "https" : "http";
    url.port = https ? 443 : 80;
    // With "h:80:90" the port text is "80:90", which ParsePort refuses at its colon.
    const std::size_t colon = authority.find(':');
    url.host = Text(authority.substr(0, colon));
    if (colon != std::string_view::npos) {
        url.port = ParsePort(address, authority.substr(colon + 1));
    }
    if (url.host.empty()) {
        FailAddress(address, "it names no host");
    }
    // npos is tested first because substr throws when it starts past the end. What is left begins
    // with "/" or "?", so "?a=1" becomes "/?a=1" below.
    url.path = authorityEnd == std::string_view::npos ? Text() : Text(rest.substr(authorityEnd));
    if (url.path.empty() || url.path.front() != '/') {
        url.path.insert(0, "/");
    }
    return url;
}

bool IsHttps(const Url& url) {
    return url.scheme == "https";
}

Text HostHeaderValue(const Url& url) {
    // Compared with the scheme's own port, not with both: http on 443 still gives "h:443".
    const int ownPort = IsHttps(url) ? 443 : 80;
    return url.port == ownPort ? url.host : Authority(url);
}

Text Authority(const Url& url) {
    return url.host + ":" + std::to_string(url.port);
}

Text AbsoluteTarget(const Url& url) {
    return url.scheme + "://" + url.host + ":" + std::to_string(url.port) + url.path;
}

} // namespace httpsms
