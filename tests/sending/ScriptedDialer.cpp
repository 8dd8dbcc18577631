#include "tests/sending/ScriptedDialer.h"

#include <algorithm>

namespace httpsms {

class ScriptedDialer::Connection : public Transport {
  public:
    Connection(TransportScript script, std::chrono::milliseconds idleSlice,
               std::function<void()> idle, const bool& cancelled, FailCount* failCount)
        : m_script(std::move(script)), m_idleSlice(idleSlice), m_idle(std::move(idle)),
          m_cancelled(cancelled), m_failCount(failCount) {}

    void Write(std::string_view bytes) override {
        FailIfCounted(ScriptedOperation::Write);
        if (m_script.failAtWrite == m_writes++) {
            throw m_script.failure;
        }
        m_written += bytes;
    }

    bool ReadSome(std::string& into, std::size_t limit,
                  std::chrono::milliseconds timeout) override {
        FailIfCounted(ScriptedOperation::Read);
        if (!IsOpen()) {
            return false;
        }
        const std::size_t read = m_reads++;
        if (m_script.idleBeforeRead == read) {
            Idle(m_script.idleSlices);
        }
        if (m_script.failAtRead == read) {
            if (m_script.failure.Kind() == FailureKind::Socket) {
                m_peerClosed = true;
                m_lost = true;
            }
            throw m_script.failure;
        }
        if (m_piece == m_script.reads.size()) {
            if (!m_script.silentAtEnd) {
                m_peerClosed = true;
                return false;
            }
            // The last slice of a wait ends it without a call of the hook.
            const auto slices =
                (timeout + m_idleSlice - std::chrono::milliseconds(1)) / m_idleSlice;
            Idle(static_cast<int>(std::max<std::int64_t>(slices, 1) - 1));
            ThrowIfCancelled();
            throw Failure(ExchangeFailure::ReadTimeout);
        }
        const Text& piece = m_script.reads[m_piece];
        const std::size_t take = std::min(limit, piece.size() - m_offset);
        into.append(piece, m_offset, take);
        m_offset += take;
        if (m_offset == piece.size()) {
            ++m_piece;
            m_offset = 0;
        }
        return true;
    }

    bool IsOpen() const override { return !m_closed && !m_peerClosed; }
    bool LostBySocketError() const override { return m_lost; }
    void Close() override { m_closed = true; }
    bool Closed() const { return m_closed; }
    const Text& Written() const { return m_written; }

  private:
    // A write that fails takes nothing; after the failure the peer is gone,
    // as after a reset or a broken TLS record.
    void FailIfCounted(ScriptedOperation kind) {
        if (m_failCount == nullptr || !m_failCount->CountFails(kind)) {
            return;
        }
        const Failure& failure = m_failCount->Injected();
        m_peerClosed = true;
        if (kind == ScriptedOperation::Read && failure.Kind() == FailureKind::Socket) {
            m_lost = true;
        }
        throw failure;
    }

    // As a connection's wait: the cancel is seen before each slice and after
    // the hook of the last.
    void Idle(int slices) {
        for (int i = 0; i < slices; ++i) {
            ThrowIfCancelled();
            if (m_idle) {
                m_idle();
            }
        }
        ThrowIfCancelled();
    }
    void ThrowIfCancelled() const {
        if (m_cancelled) {
            throw Failure::Socket(10004);
        }
    }

    TransportScript m_script;
    std::chrono::milliseconds m_idleSlice;
    std::function<void()> m_idle;
    const bool& m_cancelled;
    FailCount* m_failCount;
    Text m_written;
    std::size_t m_reads = 0;
    std::size_t m_writes = 0;
    std::size_t m_piece = 0;
    std::size_t m_offset = 0;
    bool m_closed = false;
    bool m_peerClosed = false;
    bool m_lost = false;
};

ScriptedDialer::ScriptedDialer(std::chrono::milliseconds idleSlice) : m_idleSlice(idleSlice) {}

ScriptedDialer::~ScriptedDialer() = default;

void ScriptedDialer::Add(TransportScript script) {
    m_scripts.push_back(std::move(script));
}

Transport& ScriptedDialer::Dial(const Route&, const std::function<void()>& idle) {
    Close();
    m_cancelled = false;
    if (m_failCount != nullptr && m_failCount->CountFails(ScriptedOperation::Dial)) {
        m_dialCount = std::min(m_dialCount + 1, m_scripts.size());
        throw m_failCount->Injected();
    }
    if (m_dialCount == m_scripts.size()) {
        throw Failure::Socket(10061);
    }
    TransportScript& script = m_scripts[m_dialCount++];
    if (script.dialFailure) {
        throw *script.dialFailure;
    }
    m_connections.push_back(std::make_unique<Connection>(std::move(script), m_idleSlice, idle,
                                                         m_cancelled, m_failCount));
    m_current = m_connections.back().get();
    return *m_current;
}

Transport* ScriptedDialer::Current() {
    return m_current;
}

void ScriptedDialer::Cancel() {
    m_cancelled = true;
}

void ScriptedDialer::Close() {
    if (m_current != nullptr) {
        m_current->Close();
        m_current = nullptr;
    }
}

std::vector<Text> ScriptedDialer::Written() const {
    std::vector<Text> written;
    for (const auto& connection : m_connections) {
        written.push_back(connection->Written());
    }
    return written;
}

} // namespace httpsms
