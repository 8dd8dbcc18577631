#include "sending/Failure.h"

#include <gtest/gtest.h>
#include <string>

namespace httpsms {
namespace {

TEST(SocketErrorMessageTest, NumberLineBreakAndTableText) {
    EXPECT_EQ(SocketErrorMessage(11001), "Socket Error # 11001\r\nHost not found.");
    EXPECT_EQ(SocketErrorMessage(10061), "Socket Error # 10061\r\nConnection refused.");
    EXPECT_EQ(SocketErrorMessage(10004), "Socket Error # 10004\r\nInterrupted system call.");
    EXPECT_EQ(SocketErrorMessage(10035), "Socket Error # 10035\r\nOperation would block. ");
    EXPECT_EQ(SocketErrorMessage(10066), "Socket Error # 10066\r\nDirectory not empty");
    EXPECT_EQ(SocketErrorMessage(10047),
              "Socket Error # 10047\r\nAddress family not supported by protocol family.");
}

TEST(SocketErrorMessageTest, NumberOutsideTheTableHasEmptyText) {
    for (const int number : {0, 10000, 10005, 10067, 11002, -1}) {
        EXPECT_EQ(SocketErrorMessage(number), "Socket Error # " + std::to_string(number) + "\r\n");
    }
}

TEST(FailureTextTest, TextsOfTheExchangesOwnFailures) {
    EXPECT_EQ(FailureText(ExchangeFailure::ReadTimeout), "Read Timeout");
    EXPECT_EQ(FailureText(ExchangeFailure::ConnectTimedOut), "Connect timed out.");
    EXPECT_EQ(FailureText(ExchangeFailure::ConnectionClosedGracefully),
              "Connection Closed Gracefully.");
    EXPECT_EQ(FailureText(ExchangeFailure::MaxLineLengthExceeded), "Max line length exceeded.");
    EXPECT_EQ(FailureText(ExchangeFailure::UndefinedSituation), "Undefined situation");
    EXPECT_EQ(FailureText(ExchangeFailure::ReplyHeadTooLarge), "Reply header block too large.");
    EXPECT_EQ(FailureText(ExchangeFailure::TooManyInterimReplies), "Too many interim replies.");
}

// OpenSSL words its texts in lower case and without a full stop; ours
// begin in upper case and end with one, whatever OpenSSL gives.
TEST(TlsFailureMessageTest, LeadInThenOpenSslsTextAsASentence) {
    EXPECT_EQ(TlsFailureMessage(TlsFailure::CertificateVerification, "hostname mismatch"),
              "Certificate verification failed: Hostname mismatch.");
    EXPECT_EQ(TlsFailureMessage(TlsFailure::Handshake, "unsupported protocol"),
              "TLS handshake failed: Unsupported protocol.");
    EXPECT_EQ(TlsFailureMessage(TlsFailure::Record, "Decryption failed."),
              "TLS error: Decryption failed.");
}

// What a caller decides on: every failure says which kind and which row of
// its table it is, beside the text that row gives.
TEST(FailureTest, CarriesItsKindAndRowBesideTheTablesText) {
    struct Row {
        Failure failure;
        FailureKind kind;
        int code;
        Text message;
    };
    const Row rows[] = {
        {Failure(ExchangeFailure::ReadTimeout), FailureKind::Exchange,
         static_cast<int>(ExchangeFailure::ReadTimeout), "Read Timeout"},
        {Failure(ExchangeFailure::TooManyInterimReplies), FailureKind::Exchange,
         static_cast<int>(ExchangeFailure::TooManyInterimReplies), "Too many interim replies."},
        {Failure::Socket(10054), FailureKind::Socket, 10054,
         "Socket Error # 10054\r\nConnection reset by peer."},
        {Failure::Socket(12345), FailureKind::Socket, 12345, "Socket Error # 12345\r\n"},
        {Failure::Tls(TlsFailure::Handshake, "unsupported protocol"), FailureKind::Tls,
         static_cast<int>(TlsFailure::Handshake), "TLS handshake failed: Unsupported protocol."},
        {Failure::StatusLine("HTTP/1.1 404 Not Found"), FailureKind::StatusLine, 0,
         "HTTP/1.1 404 Not Found"},
        {Failure::StatusLine("Read Timeout"), FailureKind::StatusLine, 0, "Read Timeout"},
        {Failure::File("Cannot create file SMSLog.txt"), FailureKind::File, 0,
         "Cannot create file SMSLog.txt"},
        {Failure::Input(Text("a\0b", 3)), FailureKind::Input, 0, Text("a\0b", 3)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        EXPECT_EQ(row.failure.Kind(), row.kind);
        EXPECT_EQ(row.failure.Code(), row.code);
        EXPECT_EQ(row.failure.Message(), row.message);
    }
    // A peer's status line that reads like one of our texts is still the peer's.
    EXPECT_FALSE(Failure::StatusLine("Read Timeout").Is(ExchangeFailure::ReadTimeout));
    EXPECT_TRUE(Failure(ExchangeFailure::ReadTimeout).Is(ExchangeFailure::ReadTimeout));
    EXPECT_FALSE(Failure(ExchangeFailure::ReadTimeout).Is(ExchangeFailure::ConnectTimedOut));
    EXPECT_TRUE(Failure::Socket(10004).IsSocketError(10004));
    EXPECT_FALSE(Failure::Socket(10004).IsSocketError(10054));
    EXPECT_TRUE(Failure::Tls(TlsFailure::Record, "x").Is(TlsFailure::Record));
    EXPECT_FALSE(Failure::Tls(TlsFailure::Record, "x").Is(TlsFailure::Handshake));
}

} // namespace
} // namespace httpsms
