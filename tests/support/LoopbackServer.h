#pragma once
// A scripted HTTP peer for tests: listens on 127.0.0.1 at a port chosen at run
// time and plays one scripted exchange per accepted connection, in order, on
// its own thread. It records the raw bytes of every connection it accepted.
// Given a server identity it speaks TLS (the platform's own library, through
// LoopbackTls.h) and records the decrypted bytes. Asio for the sockets, so
// the same server runs on every platform.

#include "sending/Text.h"
#include "tests/support/ServerIdentity.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace httpsms {

// What the server does once every piece of its reply has been sent.
enum class AfterSend {
    Close,              // orderly close (FIN), after close_notify over TLS
    CloseWithoutNotify, // FIN without close_notify over TLS; Close over plain TCP
    Reset,              // close with SO_LINGER 0, so the client sees a reset
    KeepOpen,           // keep reading (and recording) until the client closes
    StaySilent,         // neither read nor close until the server stops
    KeyUpdates,         // over TLS 1.3: key updates and nothing else, until the client goes
};

struct ReplyPiece {
    Text bytes;
    std::chrono::milliseconds delayBefore{0};
    // Written on the socket past the TLS layer: bytes that break its records.
    bool outsideTls = false;
    // Sent over and over until the client goes away or the server stops.
    bool endless = false;
};

struct ScriptedExchange {
    std::vector<ReplyPiece> pieces;
    AfterSend after = AfterSend::Close;
    // When true the reply waits until the request head and its Content-Length
    // body have arrived (or the client closed); otherwise it goes out at once.
    bool readRequestFirst = true;
    // When not empty the connection starts as a proxy's: a request head is
    // read (and recorded) and this goes back; after a 2xx the TLS handshake
    // of a TLS server and the scripted exchange follow in the tunnel, after
    // any other status the server reads until the client closes.
    Text tunnelReply;
    // Called on the server's thread once the request is in (with
    // readRequestFirst), before the reply: what a test does while a request
    // waits for its answer.
    std::function<void()> onRequest;

    ScriptedExchange() = default;
    ScriptedExchange(Text reply, AfterSend afterSend = AfterSend::Close)
        : pieces{{std::move(reply), {}}}, after(afterSend) {}
};

// A server this host's TLS library cannot be (a suite it was built
// without, a TLS server it cannot make at all): a test row that needs it
// skips with this reason instead of failing.
class PeerUnavailable : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Empty when a LoopbackServer with `identity` can be made here; otherwise
// the reason, as PeerUnavailable would give it.
std::string WhyThisHostCannotServe(const ServerIdentity& identity);
// Empty when this host's OpenSSL, at security level 0, can speak
// `tlsVersion` (TLS1_VERSION, ...) with some suite; otherwise why not, with
// `name` for the version. Peers of old protocols are built from it. Where
// the TLS library is not OpenSSL, always the reason.
std::string WhyThisHostCannotSpeak(int tlsVersion, const char* name);

class LoopbackTlsContext;

class LoopbackServer {
  public:
    // A connection that finds the queue empty has its request read and is
    // then closed without a reply.
    explicit LoopbackServer(std::vector<ScriptedExchange> script = {});
    // Speaks TLS 1.2 or newer with `identity` on every connection, at
    // OpenSSL's security level 0, so that weak keys can be offered; a
    // handshake that fails ends the connection before any exchange is played.
    // Throws PeerUnavailable when this host's TLS cannot speak as asked.
    LoopbackServer(const ServerIdentity& identity, std::vector<ScriptedExchange> script);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    void Add(ScriptedExchange exchange);

    int Port() const { return m_port; }
    // "http://127.0.0.1:PORT" (https for a TLS server) followed by `path` (a
    // "/" is put in front when missing).
    Text Url(std::string_view path = "/") const;

    // The raw bytes received on each accepted connection, in accept order;
    // over TLS the tunnel's request head, if any, then the decrypted bytes.
    std::vector<Text> Requests() const;
    std::size_t ConnectionCount() const;

    // What a TLS server saw of each connection, in accept order.
    struct TlsSeen {
        bool handshakeDone = false;
        bool resumed = false;       // the client resumed an earlier session
        bool closeNotified = false; // the client sent close_notify
    };
    std::vector<TlsSeen> TlsConnections() const;

    // Blocks until `count` connections have been served to their end (at
    // most 10 s, so that a broken test fails instead of hanging).
    void WaitUntilServed(std::size_t count) const;

  private:
    struct Listener; // the accepting socket
    struct Client;   // the connection in hand: its socket and TLS session

    void Run();
    void Serve(Client& client, const ScriptedExchange& exchange);
    void Finish(Client& client, const ScriptedExchange& exchange, std::size_t index);
    bool OpenTunnel(Client& client, const ScriptedExchange& exchange);
    bool Handshake(Client& client);
    // What arrived, waiting at most `waitMs`: >0 bytes read; 0 closed or
    // failed; -1 nothing yet.
    long ReceiveRaw(Client& client, char* buffer, std::size_t size, int waitMs);
    bool SendAll(Client& client, std::string_view bytes, bool outsideTls);
    bool SendRaw(Client& client, std::string_view bytes);
    bool SendTlsOutput(Client& client);
    void SendKeyUpdates(Client& client);
    bool TakeNext(ScriptedExchange& exchange);
    void ReadRequest(Client& client, std::size_t index);
    bool ReadSome(Client& client, std::size_t index, int waitMs);
    long ReadTls(Client& client, std::size_t index);
    void ReadUntilClosed(Client& client, std::size_t index);
    void SendPieces(Client& client, const ScriptedExchange& exchange);
    void Pause(std::chrono::milliseconds delay) const;

    int m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::deque<ScriptedExchange> m_script;
    std::vector<Text> m_requests;
    std::vector<TlsSeen> m_tlsSeen;
    std::size_t m_served = 0;
    mutable std::condition_variable m_servedChanged;
    // Where the request of the connection in hand begins in its record:
    // after a tunnel's request head.
    std::size_t m_requestStart = 0;
    std::unique_ptr<LoopbackTlsContext> m_tlsContext;
    std::unique_ptr<Listener> m_listener;
    std::thread m_thread;
};

// A port on 127.0.0.1 where nothing listens at the moment of the call: for
// refused connections, and for peers that tests start themselves.
int UnusedLoopbackPort();

} // namespace httpsms
