/*
 * Writes both request heads as plain text, the POST for the gateway and the CONNECT for a proxy's
 * tunnel, through the same two helpers, so header lines and proxy credentials have one form.
 * Values go in byte for byte, so whoever fills the fields must keep CR and LF out of them.
 */
#include "sending/http/RequestHead.h"

#include "sending/http/Base64.h"

#include <string>

namespace httpsms {
namespace {

constexpr std::string_view kUserAgent = "Mozilla/3.0 (compatible; Indy Library)";

void AppendHeader(Text& head, std::string_view name, std::string_view value) {
    head.append(name).append(": ").append(value).append("\r\n");
}

// User name and password are joined by a colon and encoded as one: "a" and "b" become "a:b", sent
// as "Basic YTpi". With an empty user name no line is written, even when there is a password.
void AppendProxyAuthorization(Text& head, const Text& userName, const Text& password) {
    if (!userName.empty()) {
        AppendHeader(head, "Proxy-Authorization",
                     "Basic " + EncodeBase64(userName + ":" + password));
    }
}

} // namespace

Text BuildRequestHead(const RequestHeadFields& fields) {
    Text head;
    head.reserve(256 + fields.gateway.path.size() + fields.cookieHeader.size());
    head.append("POST ")
        .append(fields.throughProxy ? AbsoluteTarget(fields.gateway) : fields.gateway.path)
        .append(" HTTP/1.1\r\n");
    AppendHeader(head, "Content-Type", "application/x-www-form-urlencoded");
    AppendHeader(head, "Content-Length", std::to_string(fields.contentLength));
    AppendHeader(head, "Host", HostHeaderValue(fields.gateway));
    AppendHeader(head, "Accept", "text/html, */*");
    AppendHeader(head, "User-Agent", kUserAgent);
    if (fields.throughProxy) {
        AppendProxyAuthorization(head, fields.proxyUserName, fields.proxyPassword);
    }
    if (!fields.cookieHeader.empty()) {
        AppendHeader(head, "Cookie", fields.cookieHeader);
    }
    head.append("\r\n");
    return head;
}

Text BuildConnectHead(const Url& gateway, const Text& proxyUserName, const Text& proxyPassword) {
    const Text authority = Authority(gateway);
    Text head;
    // The authority is counted twice because it stands in both the request line and Host.
    head.reserve(160 + 2 * authority.size());
    head.append("CONNECT ").append(authority).append(" HTTP/1.1\r\n");
    AppendHeader(head, "Host", authority);
    AppendHeader(head, "User-Agent", kUserAgent);
    AppendProxyAuthorization(head, proxyUserName, proxyPassword);
    head.append("\r\n");
    return head;
}

} // namespace httpsms
