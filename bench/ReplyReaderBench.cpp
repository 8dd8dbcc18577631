// Reading one gateway reply from memory through the reader's ByteSource
// seam, Content-Length framed and chunked, beside the plainest read of the
// same bytes: take them all, find the end of the head, copy what follows.

#include "bench/MicroBench.h"
#include "sending/Text.h"
#include "sending/http/ByteSource.h"
#include "sending/http/ReplyReader.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>

namespace httpsms::bench {
namespace {

constexpr std::chrono::milliseconds kTimeout{30000};
constexpr std::size_t kChunk = 4096;

// Hands out the bytes in reads of at most `limit`, as a socket with all of
// them waiting would.
class MemorySource : public ByteSource {
  public:
    explicit MemorySource(std::string_view bytes) : m_bytes(bytes) {}

    bool ReadSome(std::string& into, std::size_t limit, std::chrono::milliseconds) override {
        if (m_position == m_bytes.size()) {
            return false;
        }
        const std::size_t count = std::min(limit, m_bytes.size() - m_position);
        into.append(m_bytes.data() + m_position, count);
        m_position += count;
        return true;
    }

  private:
    std::string_view m_bytes;
    std::size_t m_position = 0;
};

// A body of `size` bytes that starts like the gateway's "0:ok".
Text BodyOf(std::size_t size) {
    Text body = "0:ok";
    body.resize(std::max<std::size_t>(size, body.size()), 'x');
    return body;
}

Text HeadWith(std::string_view framing) {
    return Text("HTTP/1.1 200 OK\r\n"
                "Server: gateway\r\n"
                "Date: Tue, 22 Dec 2026 14:00:00 GMT\r\n"
                "Content-Type: text/html; charset=big5\r\n") +
           Text(framing) +
           "Set-Cookie: SID=4f2a91c07b; path=/\r\n"
           "Connection: close\r\n"
           "\r\n";
}

Text ContentLengthReply(const Text& body) {
    return HeadWith("Content-Length: " + std::to_string(body.size()) + "\r\n") + body;
}

Text ChunkedReply(const Text& body) {
    Text reply = HeadWith("Transfer-Encoding: chunked\r\n");
    static const char kHex[] = "0123456789abcdef";
    for (std::size_t at = 0; at < body.size(); at += kChunk) {
        const std::size_t size = std::min(kChunk, body.size() - at);
        Text sizeLine;
        for (std::size_t rest = size; rest > 0; rest /= 16) {
            sizeLine.insert(sizeLine.begin(), kHex[rest % 16]);
        }
        reply += sizeLine + "\r\n" + body.substr(at, size) + "\r\n";
    }
    return reply + "0\r\n\r\n";
}

void ReadReply(benchmark::State& state, Text (*make)(const Text&)) {
    const Text body = BodyOf(static_cast<std::size_t>(state.range(0)));
    const Text reply = make(body);
    for (auto _ : state) {
        MemorySource source(reply);
        ReplyReader reader(source);
        const ReplyHead head = reader.ReadFinalHead(kTimeout, [](const ReplyHead&) {});
        Text replyText;
        reader.ReadBody(head, kTimeout, &replyText);
        benchmark::DoNotOptimize(replyText.data());
        if (head.statusCode != 200 || replyText != body) {
            FailRun(state, "the reply did not read back as sent");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long>(reply.size()));
}

// The floor: the same reads from the same source into a buffer kept from
// the run before, then the body copied out from behind the head into a text
// kept likewise: no framing and no allocation.
void CopyReply(benchmark::State& state, Text (*make)(const Text&)) {
    const Text body = BodyOf(static_cast<std::size_t>(state.range(0)));
    const Text reply = make(body);
    std::string bytes;
    Text replyText;
    for (auto _ : state) {
        MemorySource source(reply);
        bytes.clear();
        while (source.ReadSome(bytes, kChunk, kTimeout)) {
        }
        const std::size_t headEnd = bytes.find("\r\n\r\n");
        if (headEnd == std::string::npos) {
            FailRun(state, "the reply bytes did not copy whole");
            break;
        }
        replyText.assign(bytes, headEnd + 4);
        benchmark::DoNotOptimize(replyText.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long>(reply.size()));
}

} // namespace

BENCHMARK_CAPTURE(ReadReply, ContentLength, ContentLengthReply)->Arg(4)->Arg(65536);
BENCHMARK_CAPTURE(CopyReply, ContentLength, ContentLengthReply)->Arg(4)->Arg(65536);
BENCHMARK_CAPTURE(ReadReply, Chunked, ChunkedReply)->Arg(4)->Arg(65536);
BENCHMARK_CAPTURE(CopyReply, Chunked, ChunkedReply)->Arg(4)->Arg(65536);

} // namespace httpsms::bench
