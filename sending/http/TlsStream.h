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
#include <string>
#include <string_view>
#include <utility>

namespace httpsms {

// What Asio's TLS layer reads and writes: the bytes of the peer that were
// read before the handshake began (those a proxy sent right after its
// answer to CONNECT belong to the tunnel), then the connection's socket.
class SocketAfterReceived {
  public:
    using lowest_layer_type = asio::ip::tcp::socket::lowest_layer_type;
    using executor_type = asio::ip::tcp::socket::executor_type;

    SocketAfterReceived(asio::ip::tcp::socket& socket, std::string received)
        : m_socket(socket), m_received(std::move(received)) {}

    executor_type get_executor() { return m_socket.get_executor(); }
    lowest_layer_type& lowest_layer() { return m_socket.lowest_layer(); }
    const lowest_layer_type& lowest_layer() const { return m_socket.lowest_layer(); }

    template <typename Buffers, typename Handler>
    void async_read_some(const Buffers& buffers, Handler&& handler) {
        if (m_received.empty()) {
            m_socket.async_read_some(buffers, std::forward<Handler>(handler));
            return;
        }
        const std::size_t count = asio::buffer_copy(buffers, asio::buffer(m_received));
        m_received.erase(0, count);
        asio::post(m_socket.get_executor(),
                   [handler = std::forward<Handler>(handler), count]() mutable {
                       std::move(handler)(asio::error_code(), count);
                   });
    }

    template <typename Buffers, typename Handler>
    void async_write_some(const Buffers& buffers, Handler&& handler) {
        m_socket.async_write_some(buffers, std::forward<Handler>(handler));
    }

  private:
    asio::ip::tcp::socket& m_socket;
    std::string m_received;
};

class TlsStream : public Transport {
  public:
    // `connection` must outlive the stream and be open; nothing is sent yet.
    // `received` is what the peer sent that was read before the handshake.
    TlsStream(Connection& connection, TlsContext& context, std::string received = {});
    ~TlsStream() override;
    TlsStream(const TlsStream&) = delete;
    TlsStream& operator=(const TlsStream&) = delete;

    // Sends `host` as the server name (an IP literal is not sent, as TLS
    // wants) and requires the certificate to be trusted and to name `host`:
    // a DNS name among its names, an IP literal among its IP addresses. A
    // name written with a trailing dot is sent and checked without it. The
    // whole handshake must end within `limit`. Resumes the context's session
    // for host:port when it has one. Throws Failure; a handshake that does
    // not end leaves the connection closed.
    void Handshake(const Text& host, int port, std::chrono::milliseconds limit);

    void Write(std::string_view bytes) override;
    // The peer's closing, with close_notify or without, ends the stream
    // without a failure: the reply's framing decides whether anything is
    // missing, and CutShort whether the end can be trusted.
    bool ReadSome(std::string& into, std::size_t limit, std::chrono::milliseconds timeout) override;
    bool IsOpen() const override;
    bool LostBySocketError() const override;
    bool CutShort() const override;
    // Sends close_notify when the connection is secured, without waiting for
    // the peer's, and closes the connection.
    void Close() override;

  private:
    [[noreturn]] void ThrowHandshakeFailure(const asio::error_code& error);
    [[noreturn]] void ThrowStreamFailure(const asio::error_code& error);

    Connection& m_connection;
    TlsContext& m_context;
    asio::ssl::stream<SocketAfterReceived> m_stream;
    Text m_peer; // host:port, the key of the session to resume
    bool m_secured = false;
    bool m_peerClosed = false;
    bool m_lostBySocketError = false;
    bool m_cutShort = false;
};

} // namespace httpsms
