#pragma once
// Tells the failure messages the exchange makes up itself from everything
// else (a reply's status line in particular), for tests and fuzz targets
// that check where a message came from. The program itself never decides by
// a message's words.

#include "sending/http/ExchangeFailures.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

namespace httpsms {

// Every kind; a kind added to ExchangeFailure belongs here too.
inline constexpr ExchangeFailure kAllExchangeFailures[] = {
    ExchangeFailure::ReadTimeout,
    ExchangeFailure::ConnectTimedOut,
    ExchangeFailure::ConnectionClosedGracefully,
    ExchangeFailure::MaxLineLengthExceeded,
    ExchangeFailure::UndefinedSituation,
    ExchangeFailure::ReplyHeadTooLarge,
    ExchangeFailure::TooManyInterimReplies,
};

inline constexpr TlsFailure kAllTlsFailures[] = {
    TlsFailure::CertificateVerification,
    TlsFailure::Handshake,
    TlsFailure::Record,
};

// "Socket Error # " and a number of at most nine digits without a leading
// zero, then exactly the rest of that number's message.
inline bool IsSocketErrorMessage(std::string_view message) {
    constexpr std::string_view kPrefix = "Socket Error # ";
    if (message.substr(0, kPrefix.size()) != kPrefix) {
        return false;
    }
    message.remove_prefix(kPrefix.size());
    const std::size_t digits = std::min(message.find_first_not_of("0123456789"), message.size());
    if (digits == 0 || digits > 9) {
        return false;
    }
    return message == SocketErrorMessage(std::stoi(std::string(message.substr(0, digits))))
                          .substr(kPrefix.size());
}

// A TLS failure's lead-in, some text, and a full stop.
inline bool IsTlsFailureMessage(std::string_view message) {
    return std::any_of(
        std::begin(kAllTlsFailures), std::end(kAllTlsFailures), [message](TlsFailure kind) {
            const Text leadIn = TlsFailureMessage(kind, "");
            const std::string_view prefix(leadIn.data(), leadIn.size() - 1);
            return message.size() > prefix.size() + 1 &&
                   message.substr(0, prefix.size()) == prefix && message.back() == '.';
        });
}

inline bool IsExchangeFailureMessage(std::string_view message) {
    return IsSocketErrorMessage(message) || IsTlsFailureMessage(message) ||
           std::any_of(
               std::begin(kAllExchangeFailures), std::end(kAllExchangeFailures),
               [message](ExchangeFailure failure) { return message == FailureText(failure); });
}

} // namespace httpsms
