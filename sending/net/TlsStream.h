#pragma once
// TLS spoken over an open Connection, directly or through a proxy's tunnel.
// Its waits are the connection's: the idle hook runs, a cancel gives the
// interrupted-call socket error, and a limit gives "Read Timeout".

#include "sending/Failure.h"
#include "sending/Text.h"
#include "sending/http/Transport.h"
#include "sending/net/Connection.h"
#include "sending/net/TlsContext.h"

#include <chrono>
#include <functional>
#include <memory>
#include <openssl/ssl.h>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace httpsms {

// What OpenSSL reads and writes: the bytes of the peer that were read
// before the handshake began (those a proxy sent right after its answer
// to CONNECT belong to the tunnel), then the connection's socket.
struct TlsSocketBio {
    int socket = -1;
    std::string received;
    // What one OpenSSL call may still read before it must come back,
    // so that a peer that never stops sending cannot keep it from the
    // wait's limits, the idle hook and a cancel.
    std::size_t budget = 0;
    int error = 0; // the errno of a failed send or receive
    bool ended = false;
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
    Text CutShortReason() const override;
    // Sends close_notify when the connection is secured, without waiting for
    // the peer's, and closes the connection.
    void Close() override;

  private:
    // One OpenSSL call, ended: its result, SSL_get_error's answer, the first
    // queued OpenSSL error and the socket's errno.
    struct Outcome {
        int result = 0;
        int error = SSL_ERROR_NONE;
        unsigned long reason = 0;
        int socketError = 0;
    };

    struct SslFree {
        void operator()(SSL* ssl) const { SSL_free(ssl); }
    };

    // Calls `call` again whenever it waits for the socket, waiting for it
    // through the connection; nullopt when `limit` passed first (the
    // connection is closed then).
    std::optional<Outcome> Drive(const std::function<int(SSL*)>& call,
                                 std::chrono::milliseconds limit);
    [[noreturn]] void ThrowHandshakeFailure(const Outcome& outcome);
    [[noreturn]] static void ThrowStreamFailure(const Outcome& outcome);

    Connection& m_connection;
    TlsContext& m_context;
    TlsSocketBio m_bio;
    std::unique_ptr<SSL, SslFree> m_ssl;
    Text m_peer; // host:port, the key of the session to resume
    bool m_secured = false;
    bool m_peerClosed = false;
    bool m_lostBySocketError = false;
    bool m_cutShort = false;
};

} // namespace httpsms
