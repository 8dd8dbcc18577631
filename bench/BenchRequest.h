#pragma once
// The one request every exchange bench posts: the 83-byte body that
// exchange-bench's inputs make, the header values the exchange sends, and
// the whole request as the exchange writes it. The peers post it as given,
// so all of them put the same bytes on the wire.

#include <string>
#include <string_view>

namespace httpsms::bench {

inline constexpr std::string_view kBenchBody = "CID=benchuser&CPW=benchpass&N=0912345678"
                                               "&M=%A4%A4%A4%E5+OK%0D%0A1%2B1%3D2+%26+50%25";
inline constexpr std::string_view kContentType = "application/x-www-form-urlencoded";
inline constexpr std::string_view kAccept = "text/html, */*";
inline constexpr std::string_view kUserAgent = "Mozilla/3.0 (compatible; Indy Library)";
// The reply text that counts an exchange as done.
inline constexpr std::string_view kBenchReplyText = "0:ok";

// Head and body, in the exchange's header order, for the Host value
// `hostHeader` and the request target `path`.
inline std::string BenchRequest(std::string_view hostHeader, std::string_view path) {
    std::string request;
    request.append("POST ").append(path).append(" HTTP/1.1\r\n");
    request.append("Content-Type: ").append(kContentType).append("\r\n");
    request.append("Content-Length: ").append(std::to_string(kBenchBody.size())).append("\r\n");
    request.append("Host: ").append(hostHeader).append("\r\n");
    request.append("Accept: ").append(kAccept).append("\r\n");
    request.append("User-Agent: ").append(kUserAgent).append("\r\n");
    request.append("\r\n").append(kBenchBody);
    return request;
}

} // namespace httpsms::bench
