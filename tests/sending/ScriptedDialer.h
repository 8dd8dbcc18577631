#pragma once
// A dialer whose connections are played in memory: each transport hands out
// scripted pieces, records what the exchange writes, fails at read or write
// N, and idles N slices calling the idle hook, so the exchange's failure
// rows need no socket and no real time. The waits' own rules (slices on a
// clock, the total limit) belong to Connection and are tested there.

#include "sending/Failure.h"
#include "sending/http/Dialer.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace httpsms {

// One connection, as the exchange sees it through its transport.
struct TransportScript {
    // What each read hands out, in order (at most the read's limit of a
    // piece at a time). After the last the peer has closed, unless
    // `silentAtEnd`: then a read idles until its timeout ("Read Timeout").
    std::vector<Text> reads;
    bool silentAtEnd = false;
    // Before read number `idleBeforeRead` (from 0) the hook is called
    // `idleSlices` times, as if nothing came for that long.
    std::optional<std::size_t> idleBeforeRead;
    int idleSlices = 0;
    // Read or write number N (from 0) fails with `failure` instead; a write
    // that fails takes nothing. A socket error on a read marks the
    // connection lost, as a reset does.
    std::optional<std::size_t> failAtRead;
    std::optional<std::size_t> failAtWrite;
    Failure failure = Failure::Socket(10054);
    // Dial fails with this instead of connecting.
    std::optional<Failure> dialFailure;
};

// A connection whose peer sends `reads` and then stays silent (or closes).
inline TransportScript Playing(std::vector<Text> reads, bool silentAtEnd = true) {
    TransportScript script;
    script.reads = std::move(reads);
    script.silentAtEnd = silentAtEnd;
    return script;
}

class ScriptedDialer : public Dialer {
  public:
    // Silence is counted in slices of `idleSlice`, as the exchange's
    // settings would have it.
    explicit ScriptedDialer(std::chrono::milliseconds idleSlice);
    ~ScriptedDialer() override;

    // Each Dial plays the next script; one that finds none fails as a
    // refused connection would.
    void Add(TransportScript script);

    Transport& Dial(const Route& route, const std::function<void()>& idle) override;
    Transport* Current() override;
    void Cancel() override;
    void Close() override;

    // What was written on each connection made, in order.
    std::vector<Text> Written() const;
    std::size_t DialCount() const { return m_dialCount; }

  private:
    class Connection;

    std::chrono::milliseconds m_idleSlice;
    std::vector<TransportScript> m_scripts;
    std::size_t m_dialCount = 0;
    bool m_cancelled = false;
    std::vector<std::unique_ptr<Connection>> m_connections;
    Connection* m_current = nullptr;
};

} // namespace httpsms
