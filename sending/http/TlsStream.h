#pragma once
// TLS spoken over an open Connection, directly or through a proxy's tunnel.
// Its waits are the connection's: the idle hook runs, a cancel gives the
// interrupted-call socket error, and a limit gives "Read Timeout".

#include "sending/Failure.h"
#include "sending/Text.h"
#include "sending/http/Connection.h"
#include "sending/http/TlsContext.h"
#include "sending/http/Transport.h"

#include <asio/ssl.hpp>
#include <chrono>
#include <string_view>

namespace httpsms {

class TlsStream : public Transport {
  public:
    // `connection` must outlive the stream and be open; nothing is sent yet.
    TlsStream(Connection& connection, TlsContext& context);
    ~TlsStream() override;
    TlsStream(const TlsStream&) = delete;
    TlsStream& operator=(const TlsStream&) = delete;

    // Sends `host` as the server name (an IP literal is not sent, as TLS
    // wants) and requires the certificate to be trusted and to name `host`:
    // a DNS name among its names, an IP literal among its IP addresses. The
    // whole handshake must end within `limit`. Resumes the context's session
    // for host:port when it has one. Throws Failure.
    void Handshake(const Text& host, int port, std::chrono::milliseconds limit);

    void Write(std::string_view bytes) override;
    // The peer's closing, with close_notify or without, ends the stream
    // without a failure: the reply's framing decides whether anything is
    // missing.
    bool ReadSome(std::string& into, std::size_t limit, std::chrono::milliseconds timeout) override;
    bool IsOpen() const override;
    bool LostBySocketError() const override;
    // Sends close_notify when the connection is secured, without waiting for
    // the peer's, and closes the connection.
    void Close() override;

  private:
    [[noreturn]] void ThrowHandshakeFailure(const asio::error_code& error);
    [[noreturn]] void ThrowStreamFailure(const asio::error_code& error);

    Connection& m_connection;
    TlsContext& m_context;
    asio::ssl::stream<asio::ip::tcp::socket&> m_stream;
    Text m_peer; // host:port, the key of the session to resume
    bool m_secured = false;
    bool m_peerClosed = false;
    bool m_lostBySocketError = false;
};

} // namespace httpsms
