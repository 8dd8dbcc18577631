#include "sending/http/RequestHead.h"

#include "sending/http/Base64.h"

#include <string>
#include <string_view>

namespace httpsms {
namespace {

constexpr std::string_view kUserAgent = "Mozilla/3.0 (compatible; Indy Library)";

void AppendHeader(Secret& head, std::string_view name, std::string_view value) {
    head.Append(name);
    head.Append(": ");
    head.Append(value);
    head.Append("\r\n");
}

// "user:password" and its Base64 are the password's as much as the head.
void AppendProxyAuthorization(Secret& head, const Text& userName, std::string_view password) {
    if (userName.empty()) {
        return;
    }
    Secret credentials;
    credentials.Reserve(userName.size() + 1 + password.size());
    credentials.Append(userName);
    credentials.Append(":");
    credentials.Append(password);
    head.Append("Proxy-Authorization: Basic ");
    head.Append(EncodeBase64(credentials.View()).View());
    head.Append("\r\n");
}

} // namespace

Secret BuildRequestHead(const RequestHeadFields& fields) {
    Secret head;
    head.Reserve(256 + fields.gateway.path.size() + fields.cookieHeader.size());
    head.Append("POST ");
    head.Append(fields.throughProxy ? AbsoluteTarget(fields.gateway) : fields.gateway.path);
    head.Append(" HTTP/1.1\r\n");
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
    head.Append("\r\n");
    return head;
}

Secret BuildConnectHead(const Url& gateway, const Text& proxyUserName,
                        std::string_view proxyPassword) {
    const Text authority = Authority(gateway);
    Secret head;
    head.Reserve(160 + 2 * authority.size());
    head.Append("CONNECT ");
    head.Append(authority);
    head.Append(" HTTP/1.1\r\n");
    AppendHeader(head, "Host", authority);
    AppendHeader(head, "User-Agent", kUserAgent);
    AppendProxyAuthorization(head, proxyUserName, proxyPassword);
    head.Append("\r\n");
    return head;
}

} // namespace httpsms
