#pragma once
// The one table of failure texts of the exchange: socket errors by their
// Windows Sockets numbers, and the failures the exchange raises itself.
// Users and their logs know these texts, so they stay byte for byte.

#include "sending/Text.h"

#include <string_view>
#include <system_error>

namespace httpsms {

// "Socket Error # " number CR LF text; the text is empty for a number that
// has none.
Text SocketErrorMessage(int number);

// The Windows Sockets number for an error of Asio or of the operating
// system (system and generic errno values, resolver errors, Asio's misc
// errors), so that a failure reads the same on every platform. An error
// with no counterpart gives its own value, which at least identifies it.
// The end of the stream is no socket error: the reader reports it itself.
int SocketErrorNumber(const std::error_code& error);

enum class ExchangeFailure {
    ReadTimeout,
    ConnectTimedOut,
    ConnectionClosedGracefully,
    MaxLineLengthExceeded,
    UndefinedSituation,
    ReplyHeadTooLarge,
    TooManyInterimReplies,
};

Text FailureText(ExchangeFailure failure);

enum class TlsFailure {
    CertificateVerification, // not trusted, expired, not yet valid, another name
    Handshake,               // any other failure before the connection is secured
    Record,                  // a failure of the secured connection afterwards
};

// The kind's lead-in ("Certificate verification failed: ", "TLS handshake
// failed: ", "TLS error: ") and OpenSSL's text with its first letter in
// upper case, ended by a full stop.
Text TlsFailureMessage(TlsFailure kind, std::string_view openSslText);

} // namespace httpsms
