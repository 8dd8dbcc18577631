#include "sending/http/RequestHead.h"

#include "sending/http/Base64.h"

#include <string>

namespace httpsms {
namespace {

void AppendHeader(Text& head, std::string_view name, std::string_view value) {
    head.append(name).append(": ").append(value).append("\r\n");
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
    AppendHeader(head, "User-Agent", "Mozilla/3.0 (compatible; Indy Library)");
    if (fields.throughProxy && !fields.proxyUserName.empty()) {
        AppendHeader(head, "Proxy-Authorization",
                     "Basic " + EncodeBase64(fields.proxyUserName + ":" + fields.proxyPassword));
    }
    if (!fields.cookieHeader.empty()) {
        AppendHeader(head, "Cookie", fields.cookieHeader);
    }
    head.append("\r\n");
    return head;
}

} // namespace httpsms
