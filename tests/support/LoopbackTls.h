#pragma once
// The TLS side of the loopback server, over bytes alone: the server puts in
// what arrives on its socket and writes out what the session gives, so one
// server runs over each platform's own TLS library (one file a library).

#include "sending/Text.h"
#include "tests/support/ServerIdentity.h"

#include <memory>
#include <string_view>

namespace httpsms {

// One connection's TLS, server side.
class LoopbackTlsSession {
  public:
    enum class Step {
        Done,      // the handshake is over; or decrypted bytes were appended
        WantsMore, // nothing more until more bytes arrive
        Ended,     // the peer closed (close_notify) or the TLS failed
    };
    virtual ~LoopbackTlsSession() = default;

    // Bytes from the peer, in the order they came.
    virtual void Take(std::string_view bytes) = 0;
    // What is to go to the peer now; taking it empties it. Alerts of a
    // failed handshake are among it, so that the client hears why.
    virtual Text TakeOutput() = 0;

    virtual Step Handshake() = 0;
    virtual bool Resumed() const = 0;
    // Appends what the bytes taken so far decrypt to.
    virtual Step Read(Text& data) = 0;
    // True once the peer's close_notify was read.
    virtual bool CloseNotified() const = 0;
    virtual bool Write(std::string_view bytes) = 0;
    // close_notify, into the output.
    virtual void Close() = 0;
    // A TLS 1.3 key update, into the output; false when there can be none.
    virtual bool UpdateKeys() = 0;
};

// What every connection of one server shares: its certificate and key.
class LoopbackTlsContext {
  public:
    virtual ~LoopbackTlsContext() = default;
    virtual std::unique_ptr<LoopbackTlsSession> NewSession() = 0;
};

// Throws PeerUnavailable when this host's TLS cannot serve as `identity`
// asks, std::runtime_error when its files cannot be used.
std::unique_ptr<LoopbackTlsContext> MakeLoopbackTlsContext(const ServerIdentity& identity);

} // namespace httpsms
