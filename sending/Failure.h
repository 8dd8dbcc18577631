#pragma once
// The one failure type of the program and the one table that turns a kind of
// failure into its text. Users and their logs know these texts, so they stay
// byte for byte; callers decide on the kind, never on the words.

#include "sending/Text.h"

#include <stdexcept>
#include <string_view>

namespace httpsms {

// The failures the exchange raises itself.
enum class ExchangeFailure {
    ReadTimeout,
    ConnectTimedOut,
    ConnectionClosedGracefully,
    MaxLineLengthExceeded,
    UndefinedSituation,
    ReplyHeadTooLarge,
    TooManyInterimReplies,
};

enum class TlsFailure {
    CertificateVerification, // not trusted, expired, not yet valid, another name
    Handshake,               // any other failure before the connection is secured
    Record,                  // a failure of the secured connection afterwards
};

enum class FailureKind {
    Exchange,   // one of the exchange's own failures (ExchangeFailure)
    Socket,     // a socket error, by its Windows Sockets number
    Tls,        // a TLS failure (TlsFailure)
    StatusLine, // the status line of a peer's reply other than 200
    File,       // a file that cannot be opened, read or saved
    Input,      // input the program cannot take: a field, an address, a text to convert
};

Text FailureText(ExchangeFailure failure);

// "Socket Error # " number CR LF text; the text is empty for a number that
// has none.
Text SocketErrorMessage(int number);

// The kind's lead-in ("Certificate verification failed: ", "TLS handshake
// failed: ", "TLS error: ") and OpenSSL's text with its first letter in
// upper case, ended by a full stop.
Text TlsFailureMessage(TlsFailure kind, std::string_view openSslText);

// Its message is code page 950 text and is what the user sees (status line,
// log entry, error display). The kinds with a table get their text from it;
// the others carry the text they are given.
class Failure : public std::runtime_error {
  public:
    explicit Failure(ExchangeFailure failure);
    static Failure Socket(int number);
    static Failure Tls(TlsFailure kind, std::string_view openSslText);
    // `statusLine` as it may be shown: peer bytes already masked.
    static Failure StatusLine(const Text& statusLine);
    static Failure File(const Text& message);
    static Failure Input(const Text& message);

    FailureKind Kind() const { return m_kind; }
    // Which row of its table: the ExchangeFailure, the socket error number or
    // the TlsFailure; 0 for the kinds without a table.
    int Code() const { return m_code; }
    bool Is(ExchangeFailure failure) const {
        return m_kind == FailureKind::Exchange && m_code == static_cast<int>(failure);
    }
    bool Is(TlsFailure failure) const {
        return m_kind == FailureKind::Tls && m_code == static_cast<int>(failure);
    }
    bool IsSocketError(int number) const {
        return m_kind == FailureKind::Socket && m_code == number;
    }
    // The whole message: what() ends at the first NUL byte.
    Text Message() const { return m_message; }

  private:
    Failure(FailureKind kind, int code, const Text& message)
        : std::runtime_error(message), m_kind(kind), m_code(code), m_message(message) {}

    FailureKind m_kind;
    int m_code;
    Text m_message;
};

} // namespace httpsms
