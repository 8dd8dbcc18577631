// One reply read from arbitrary bytes, handed out in arbitrary pieces and
// ended by a close, a reset or a read timeout. Input: one byte choosing the
// ending and the limits, one byte seeding the split, then the bytes the peer
// sends. The same bytes read all in one piece must give the same outcome.

#include "sending/Bytes.h"
#include "sending/http/ReplyReader.h"
#include "tests/fuzz/FuzzCheck.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace httpsms::fuzz {
namespace {

enum class Ending { Close, Reset, Timeout };

constexpr std::size_t kWhole = static_cast<std::size_t>(-1);
constexpr std::size_t kPieceSizes[] = {1, 2, 3, 5, 8, 13, 64, 4096};

class SplitSource : public ByteSource {
  public:
    SplitSource(std::string_view bytes, Ending ending, std::uint8_t seed)
        : m_bytes(bytes), m_ending(ending), m_state(seed * 2654435761u + 1u), m_whole(seed == 0) {}

    bool ReadSome(std::string& into, std::size_t limit, std::chrono::milliseconds) override {
        FUZZ_CHECK(limit >= 1);
        if (m_bytes.empty()) {
            if (m_ending == Ending::Reset) {
                throw Failure::Socket(10054);
            }
            if (m_ending == Ending::Timeout) {
                throw Failure(ExchangeFailure::ReadTimeout);
            }
            return false;
        }
        const std::size_t count = std::min({NextPiece(), limit, m_bytes.size()});
        into.append(m_bytes.substr(0, count));
        m_bytes.remove_prefix(count);
        return true;
    }

  private:
    std::size_t NextPiece() {
        if (m_whole) {
            return kWhole;
        }
        m_state = m_state * 1664525u + 1013904223u;
        return kPieceSizes[(m_state >> 24) % std::size(kPieceSizes)];
    }

    std::string_view m_bytes;
    Ending m_ending;
    std::uint32_t m_state;
    bool m_whole;
};

struct Outcome {
    std::vector<Text> statusLines; // of every head read, interim ones included
    std::optional<int> finalStatus;
    bool closedInHead = false;
    bool hasTransferEncoding = false;
    bool readBody = false;
    Text body;
    std::optional<Text> failure;
    std::optional<FailureKind> failureKind;

    bool operator==(const Outcome&) const = default;
};

Outcome ReadReply(std::string_view bytes, Ending ending, std::uint8_t seed, ReplyLimits limits) {
    SplitSource source(bytes, ending, seed);
    ReplyReader reader(source, limits);
    Outcome outcome;
    try {
        const ReplyHead head =
            reader.ReadFinalHead(std::chrono::milliseconds(30000), [&](const ReplyHead& seen) {
                outcome.statusLines.push_back(seen.statusLine);
            });
        outcome.finalStatus = head.statusCode;
        outcome.closedInHead = head.closedInHead;
        outcome.hasTransferEncoding = head.Has("Transfer-Encoding");
        outcome.readBody = true;
        reader.ReadBody(head, std::chrono::milliseconds(30000), &outcome.body);
    } catch (const Failure& failure) {
        outcome.failure = failure.Message();
        outcome.failureKind = failure.Kind();
    }
    return outcome;
}

bool IsSubsequence(std::string_view part, std::string_view whole) {
    std::size_t at = 0;
    for (char byte : part) {
        at = whole.find(byte, at);
        if (at == std::string_view::npos) {
            return false;
        }
        ++at;
    }
    return true;
}

// Whatever a peer sends, once masked it stays within the one log entry it
// is written into, as the log's own line splitter sees it.
bool FitsOneLogLine(std::string_view peerText) {
    const Text shown = MaskControlBytes(peerText);
    return shown.size() == peerText.size() && SplitLines(shown).size() <= 1;
}

void CheckOutcome(const Outcome& outcome, std::string_view bytes, const ReplyLimits& limits) {
    // Whatever the peer sends, the reader fails with one of its own
    // failures or the source's, never with the peer's words.
    if (outcome.failureKind) {
        FUZZ_CHECK(*outcome.failureKind == FailureKind::Exchange ||
                   *outcome.failureKind == FailureKind::Socket);
    }
    FUZZ_CHECK(outcome.statusLines.size() <= limits.maxInterimReplies + 1);
    FUZZ_CHECK(outcome.body.size() <= limits.maxKeptBody);
    // The kept body is made of the peer's bytes in their order, and without
    // chunked framing it is one stretch of them.
    FUZZ_CHECK(IsSubsequence(outcome.body, bytes));
    if (!outcome.hasTransferEncoding) {
        FUZZ_CHECK(bytes.find(outcome.body) != std::string_view::npos);
    }
    for (const Text& statusLine : outcome.statusLines) {
        FUZZ_CHECK(statusLine.size() <= limits.maxLineLength);
        FUZZ_CHECK(bytes.find(statusLine) != std::string_view::npos);
        FUZZ_CHECK(FitsOneLogLine(statusLine));
    }
    FUZZ_CHECK(FitsOneLogLine(outcome.body));
}

} // namespace
} // namespace httpsms::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace httpsms;
    using namespace httpsms::fuzz;
    FuzzInput input(data, size);
    const std::uint8_t mode = input.TakeByte();
    const std::uint8_t seed = input.TakeByte();
    const Ending ending = (mode & 3) == 1   ? Ending::Reset
                          : (mode & 3) == 2 ? Ending::Timeout
                                            : Ending::Close;
    ReplyLimits limits;
    if ((mode & 4) != 0) {
        limits = ReplyLimits{40, 256, 2, 16};
    }
    const std::string_view bytes = input.Rest();

    const Outcome split = ReadReply(bytes, ending, seed, limits);
    CheckOutcome(split, bytes, limits);
    FUZZ_CHECK(split == ReadReply(bytes, ending, 0, limits));
    return 0;
}
