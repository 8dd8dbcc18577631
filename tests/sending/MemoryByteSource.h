#pragma once
// A ByteSource over bytes in memory that hands them out in pieces of a fixed
// size, so a reply can be read in every split without a socket. Once the
// bytes are used up it reports the peer's close, or a read timeout when the
// peer is meant to keep the connection open. It can also fail like a
// connection at a chosen point, so every failure point of a reader runs
// without a server or a timer.

#include "sending/Failure.h"
#include "sending/http/ByteSource.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace httpsms {

class MemoryByteSource : public ByteSource {
  public:
    enum class AtEnd { Close, Timeout };

    // Where the source fails: the read that would hand out byte `atByte`
    // (counted from 0; the read before it stops short of it), or read
    // number `atRead` (counted from 1), whichever comes first. That read
    // and every later one throw `failure`, a reset or a timeout, say.
    struct FailurePoint {
        std::optional<std::size_t> atByte;
        std::optional<std::size_t> atRead;
        Failure failure;
    };

    MemoryByteSource(std::string bytes, std::size_t piece, AtEnd atEnd = AtEnd::Close)
        : m_bytes(std::move(bytes)), m_piece(std::max<std::size_t>(piece, 1)), m_atEnd(atEnd) {}

    void FailAt(FailurePoint point) { m_failAt = std::move(point); }

    bool ReadSome(std::string& into, std::size_t limit,
                  std::chrono::milliseconds timeout) override {
        m_lastTimeout = timeout;
        ++m_reads;
        std::size_t available = m_bytes.size() - m_position;
        if (m_failAt) {
            if ((m_failAt->atRead && m_reads >= *m_failAt->atRead) ||
                (m_failAt->atByte && m_position >= *m_failAt->atByte)) {
                throw m_failAt->failure;
            }
            if (m_failAt->atByte) {
                available = std::min(available, *m_failAt->atByte - m_position);
            }
        }
        if (available == 0) {
            if (m_atEnd == AtEnd::Timeout) {
                throw Failure(ExchangeFailure::ReadTimeout);
            }
            return false;
        }
        const std::size_t count = std::min({m_piece, limit, available});
        into.append(m_bytes, m_position, count);
        m_position += count;
        return true;
    }

    std::size_t Unread() const { return m_bytes.size() - m_position; }
    std::size_t Reads() const { return m_reads; }
    std::chrono::milliseconds LastTimeout() const { return m_lastTimeout; }

  private:
    std::string m_bytes;
    std::size_t m_piece;
    AtEnd m_atEnd;
    std::optional<FailurePoint> m_failAt;
    std::size_t m_position = 0;
    std::size_t m_reads = 0;
    std::chrono::milliseconds m_lastTimeout{0};
};

} // namespace httpsms
