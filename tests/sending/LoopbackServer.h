#pragma once
// A scripted HTTP peer for tests: listens on 127.0.0.1 at a port chosen at run
// time and plays one scripted exchange per accepted connection, in order, on
// its own thread. It records the raw bytes of every connection it accepted.
// Self-contained (POSIX sockets and sending/Text.h only) so that test targets
// other than sending-tests can compile it in as well.

#include "sending/Text.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace httpsms {

// What the server does once every piece of its reply has been sent.
enum class AfterSend {
    Close,      // orderly close (FIN)
    Reset,      // close with SO_LINGER 0, so the client sees a reset
    KeepOpen,   // keep reading (and recording) until the client closes
    StaySilent, // neither read nor close until the server stops
};

struct ReplyPiece {
    Text bytes;
    std::chrono::milliseconds delayBefore{0};
};

struct ScriptedExchange {
    std::vector<ReplyPiece> pieces;
    AfterSend after = AfterSend::Close;
    // When true the reply waits until the request head and its Content-Length
    // body have arrived (or the client closed); otherwise it goes out at once.
    bool readRequestFirst = true;

    ScriptedExchange() = default;
    ScriptedExchange(Text reply, AfterSend afterSend = AfterSend::Close)
        : pieces{{std::move(reply), {}}}, after(afterSend) {}
};

class LoopbackServer {
  public:
    // A connection that finds the queue empty has its request read and is
    // then closed without a reply.
    explicit LoopbackServer(std::vector<ScriptedExchange> script = {});
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    void Add(ScriptedExchange exchange);

    int Port() const { return m_port; }
    // "http://127.0.0.1:PORT" followed by `path` (a "/" is put in front when missing).
    Text Url(std::string_view path = "/") const;

    // The raw bytes received on each accepted connection, in accept order.
    std::vector<Text> Requests() const;
    std::size_t ConnectionCount() const;

  private:
    void Run();
    void Serve(int client, const ScriptedExchange& exchange);
    bool TakeNext(ScriptedExchange& exchange);
    void ReadRequest(int client, std::size_t index);
    bool ReadSome(int client, std::size_t index, int waitMs);
    void ReadUntilClosed(int client, std::size_t index);
    void SendPieces(int client, const ScriptedExchange& exchange);
    void Pause(std::chrono::milliseconds delay) const;

    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::deque<ScriptedExchange> m_script;
    std::vector<Text> m_requests;
    std::thread m_thread;
};

// A port on 127.0.0.1 where nothing listens at the moment of the call: for
// refused connections, and for peers that tests start themselves.
int UnusedLoopbackPort();

} // namespace httpsms
