#pragma once
// A dialer whose connections are played in memory: each transport hands out
// scripted pieces, records what the exchange writes, fails at read or write
// N, and idles N slices calling the idle hook, so the exchange's failure
// rows need no socket and no real time; or fails the n-th operation of a
// whole run, whichever it is (FailCount). The waits' own rules (slices on a
// clock, the total limit) belong to Connection and are tested there.

#include "sending/Failure.h"
#include "sending/http/Dialer.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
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

// What a FailCount counts: every call of a ScriptedDialer or of its
// connections that can fail. Closing, the open checks and a cancel cannot.
enum class ScriptedOperation { Dial, Write, Read };

// One counter over a whole run of dials, writes and reads, as a grind needs
// it: the operation numbered `failAt` (from 0) fails with `failure`,
// whatever it is and whichever connection it is on. A failed dial still
// uses up its script, as a gateway that never saw the connection keeps its
// reply for the next; after a failed write or read the connection is gone
// (closed by its peer, and lost by a socket error where the failure is
// one). Made without `failAt`, it only counts.
class FailCount {
  public:
    FailCount() = default;
    explicit FailCount(std::size_t failAt, Failure failure = Failure::Socket(10054))
        : m_failAt(failAt), m_failure(std::move(failure)) {}

    // Counts one operation of `kind`; true when it is the one to fail.
    bool CountFails(ScriptedOperation kind) {
        m_kinds.push_back(kind);
        return m_failAt == m_kinds.size() - 1;
    }
    const Failure& Injected() const { return m_failure; }

    // How many operations started, the failed one included: a run that
    // ends with no more than `failAt` never reached it.
    std::size_t Operations() const { return m_kinds.size(); }
    bool Reached() const { return m_failAt && *m_failAt < m_kinds.size(); }
    // The kind of each operation, in the order they started.
    const std::vector<ScriptedOperation>& Kinds() const { return m_kinds; }

  private:
    std::optional<std::size_t> m_failAt;
    Failure m_failure = Failure::Socket(10054);
    std::vector<ScriptedOperation> m_kinds;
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

    // Every later dial, write and read is counted by `count`, which must
    // outlive the dialer's connections; its failure comes before the
    // scripts' own.
    void UseFailCount(FailCount& count) { m_failCount = &count; }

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
    FailCount* m_failCount = nullptr;
};

} // namespace httpsms
