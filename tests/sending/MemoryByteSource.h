#pragma once
// A ByteSource over bytes in memory that hands them out in pieces of a fixed
// size, so a reply can be read in every split without a socket. Once the
// bytes are used up it reports the peer's close, or a read timeout when the
// peer is meant to keep the connection open.

#include "sending/http/ByteSource.h"
#include "sending/http/ExchangeFailures.h"

#include <algorithm>
#include <utility>

namespace httpsms {

class MemoryByteSource : public ByteSource {
  public:
    enum class AtEnd { Close, Timeout };

    MemoryByteSource(std::string bytes, std::size_t piece, AtEnd atEnd = AtEnd::Close)
        : m_bytes(std::move(bytes)), m_piece(std::max<std::size_t>(piece, 1)), m_atEnd(atEnd) {}

    bool ReadSome(std::string& into, std::size_t limit,
                  std::chrono::milliseconds timeout) override {
        m_lastTimeout = timeout;
        if (m_position == m_bytes.size()) {
            if (m_atEnd == AtEnd::Timeout) {
                throw Failure(FailureText(ExchangeFailure::ReadTimeout));
            }
            return false;
        }
        const std::size_t count = std::min({m_piece, limit, m_bytes.size() - m_position});
        into.append(m_bytes, m_position, count);
        m_position += count;
        return true;
    }

    std::size_t Unread() const { return m_bytes.size() - m_position; }
    std::chrono::milliseconds LastTimeout() const { return m_lastTimeout; }

  private:
    std::string m_bytes;
    std::size_t m_piece;
    AtEnd m_atEnd;
    std::size_t m_position = 0;
    std::chrono::milliseconds m_lastTimeout{0};
};

} // namespace httpsms
