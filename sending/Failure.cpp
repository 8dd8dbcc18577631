/*
 * Builds the exceptions the sending code throws, turning a failure's kind and number into the
 * message it carries. Socket numbers are looked up in a sorted table and exchange and TLS failures
 * go through switches, while status line, file and input failures keep the caller's text
 * unchanged. Each route ends in the private constructor, which stores kind, code and finished
 * message together, so the Is checks compare numbers, not text.
 */
#include "sending/Failure.h"

#include <algorithm>
#include <array>
#include <string>

namespace httpsms {
namespace {

constexpr std::string_view kSocketErrorPrefix = "Socket Error # ";

struct SocketErrorEntry {
    int number;
    std::string_view text;
};

// Sorted by number.
constexpr std::array<SocketErrorEntry, 39> kSocketErrorTexts{{
    {10004, "Interrupted system call."},
    {10009, "Bad file number."},
    {10013, "Access denied."},
    {10014, "Bad address."},
    {10022, "Invalid argument."},
    {10024, "Too many open files."},
    {10035, "Operation would block. "},
    {10036, "Operation now in progress."},
    {10037, "Operation already in progress."},
    {10038, "Socket operation on non-socket."},
    {10039, "Destination address required."},
    {10040, "Message too long."},
    {10041, "Protocol wrong type for socket."},
    {10042, "Bad protocol option."},
    {10043, "Protocol not supported."},
    {10044, "Socket type not supported."},
    {10045, "Operation not supported on socket."},
    {10046, "Protocol family not supported."},
    {10047, "Address family not supported by protocol family."},
    {10048, "Address already in use."},
    {10049, "Cannot assign requested address."},
    {10050, "Network is down."},
    {10051, "Network is unreachable."},
    {10052, "Net dropped connection or reset."},
    {10053, "Software caused connection abort."},
    {10054, "Connection reset by peer."},
    {10055, "No buffer space available."},
    {10056, "Socket is already connected."},
    {10057, "Socket is not connected."},
    {10058, "Cannot send or receive after socket is closed."},
    {10059, "Too many references, cannot splice."},
    {10060, "Connection timed out."},
    {10061, "Connection refused."},
    {10062, "Too many levels of symbolic links."},
    {10063, "File name too long."},
    {10064, "Host is down."},
    {10065, "No route to host."},
    {10066, "Directory not empty"},
    {11001, "Host not found."},
}};

std::string_view SocketErrorText(int number) {
    // Binary search, so the table has to stay in ascending order. The result is the first entry
    // not below the number, which may be a different one: 10070 lands on 11001, and the equality
    // test turns that into an empty view. A number above 11001 gives end(), which must be ruled
    // out before the entry is read.
    const auto* entry = std::lower_bound(
        kSocketErrorTexts.begin(), kSocketErrorTexts.end(), number,
        [](const SocketErrorEntry& candidate, int wanted) { return candidate.number < wanted; });
    return entry != kSocketErrorTexts.end() && entry->number == number ? entry->text
                                                                       : std::string_view();
}

std::string_view TlsLeadIn(TlsFailure kind) {
    switch (kind) {
    case TlsFailure::CertificateVerification:
        return "Certificate verification failed: ";
    case TlsFailure::Handshake:
        return "TLS handshake failed: ";
    case TlsFailure::Record:
        return "TLS error: ";
    }
    return "TLS error: ";
}

} // namespace

Text SocketErrorMessage(int number) {
    // 10061 gives "Socket Error # 10061", CR LF, "Connection refused."; for an unlisted number the
    // message ends with the CR LF.
    return Text(kSocketErrorPrefix) + std::to_string(number) + "\r\n" +
           Text(SocketErrorText(number));
}

Text FailureText(ExchangeFailure failure) {
    switch (failure) {
    case ExchangeFailure::ReadTimeout:
        return "Read Timeout";
    case ExchangeFailure::ConnectTimedOut:
        return "Connect timed out.";
    case ExchangeFailure::ConnectionClosedGracefully:
        return "Connection Closed Gracefully.";
    case ExchangeFailure::MaxLineLengthExceeded:
        return "Max line length exceeded.";
    case ExchangeFailure::UndefinedSituation:
        return "Undefined situation";
    case ExchangeFailure::ReplyHeadTooLarge:
        return "Reply header block too large.";
    case ExchangeFailure::TooManyInterimReplies:
        return "Too many interim replies.";
    }
    return "Undefined situation";
}

Text TlsFailureMessage(TlsFailure kind, std::string_view openSslText) {
    Text message = Text(TlsLeadIn(kind)) + Text(openSslText);
    // Index just past the lead-in, where OpenSSL's text starts. With an empty text it equals the
    // message size, so the size test below keeps the access in range. Only ASCII a to z is
    // changed: "unexpected eof" becomes "Unexpected eof".
    const std::size_t first = TlsLeadIn(kind).size();
    if (message.size() > first && message[first] >= 'a' && message[first] <= 'z') {
        message[first] = static_cast<char>(message[first] - 'a' + 'A');
    }
    // The lead-in is never empty, so back() is valid even without any OpenSSL text; a text that
    // already ends in a full stop gets no second one.
    if (message.back() != '.') {
        message += '.';
    }
    return message;
}

Failure::Failure(ExchangeFailure failure)
    : Failure(FailureKind::Exchange, static_cast<int>(failure), FailureText(failure)) {}

Failure Failure::Socket(int number) {
    return Failure(FailureKind::Socket, number, SocketErrorMessage(number));
}

Failure Failure::Tls(TlsFailure kind, std::string_view openSslText) {
    return Failure(FailureKind::Tls, static_cast<int>(kind), TlsFailureMessage(kind, openSslText));
}

Failure Failure::StatusLine(const Text& statusLine) {
    // Zero is also the value of ExchangeFailure::ReadTimeout, so a code means something only
    // together with its kind.
    return Failure(FailureKind::StatusLine, 0, statusLine);
}

Failure Failure::File(const Text& message) {
    return Failure(FailureKind::File, 0, message);
}

Failure Failure::Input(const Text& message) {
    return Failure(FailureKind::Input, 0, message);
}

} // namespace httpsms
