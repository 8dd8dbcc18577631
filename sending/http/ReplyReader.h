#pragma once
// Reads one HTTP/1.1 reply from a ByteSource: status line, header block and
// body framing. Over-reading past the reply is harmless because a connection
// is never used for a second request.

#include "sending/TimeLimits.h"
#include "sending/http/ByteSource.h"
#include "sending/http/ReplyHead.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace httpsms {

// Bounds that keep a misbehaving peer from exhausting memory.
struct ReplyLimits {
    std::size_t maxLineLength = limits::kMaxLineLength; // without the line end
    std::size_t maxHeadBytes = 300 * 1024;
    std::size_t maxInterimReplies = 100;
    std::size_t maxKeptBody = 1024 * 1024;
};

class ReplyReader {
  public:
    explicit ReplyReader(ByteSource& source, ReplyLimits limits = {});

    // Reads heads until one that is not interim and returns it; `onHead` sees
    // every head read, interim ones included (their cookies count too).
    // Fails with "Connection Closed Gracefully." when the peer closes before a
    // status line.
    ReplyHead ReadFinalHead(std::chrono::milliseconds timeout,
                            const std::function<void(const ReplyHead&)>& onHead);
    ReplyHead ReadHead(std::chrono::milliseconds timeout);

    // Reads the body as `head` frames it, appending at most maxKeptBody bytes
    // to `*kept` as they arrive (nullptr throws them away), so that after a
    // failure `*kept` holds the leading part received. `timeout` applies to
    // every single wait for data. True when the peer's closing ended the
    // body (one read until the close, or a counted one cut short), false
    // when its framing did.
    bool ReadBody(const ReplyHead& head, std::chrono::milliseconds timeout, std::string* kept);

    // The bytes read past what has been taken so far, handed over to
    // whoever reads the connection next: after a proxy's answer to CONNECT
    // they are the tunnel's.
    std::string TakeUnread();

  private:
    bool ReadLine(Text& line, std::chrono::milliseconds timeout);
    bool Fill(std::chrono::milliseconds timeout);
    void CheckLineLength(std::size_t length) const;
    void AddHeaderLine(ReplyHead& head, std::string_view line) const;
    void ReadChunked(std::chrono::milliseconds timeout, std::string* kept);
    bool ReadCounted(std::size_t count, std::chrono::milliseconds timeout, std::string* kept);
    void ReadUntilClosed(std::chrono::milliseconds timeout, std::string* kept);
    void Keep(std::string* kept, std::string_view bytes) const;
    // Reads past one line whatever it holds (the line end after a chunk's
    // data, the line after the last chunk); fails with "Connection Closed
    // Gracefully." when the peer closes first.
    void SkipLine(std::chrono::milliseconds timeout);

    ByteSource& m_source;
    ReplyLimits m_limits;
    std::string m_buffer;
    std::size_t m_position = 0; // bytes of m_buffer already consumed
    bool m_closed = false;
};

// The Content-Length value when, trimmed, it is a decimal number of 0 or more
// (too large a number saturates instead of wrapping); empty otherwise.
std::optional<std::size_t> CountedLength(std::string_view value);

// The size at the start of a chunk-size line, up to a blank, a tab or ";";
// empty when that is no hexadecimal number. Saturates instead of wrapping.
std::optional<std::size_t> ChunkSize(std::string_view line);

// The code after the first blank up to the next one, when it is decimal.
std::optional<int> StatusCode(std::string_view statusLine);

} // namespace httpsms
