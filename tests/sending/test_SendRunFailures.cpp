// A whole send run of three recipients, failed at each of its operations in
// turn (every dial, write and read, whichever recipient it belongs to): for
// each, the log, each recipient's outcome and what the gateway got must
// follow from where the failure fell, and the other recipients must not
// notice it.

#include "sending/SendRun.h"
#include "tests/sending/InMemoryExchange.h"
#include "tests/support/FixedLocalTime.h"
#include "tests/support/PostOutcome.h"
#include "tests/support/TempDirectory.h"

#include <chrono>
#include <cstddef>
#include <ctime>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace httpsms {
namespace {

const Text kError = "\x3B\x20\xBF\xF9\xBB\x7E\xB5\x6F\xA5\xCD\x20\x3A\x20"; // ; 錯誤發生 :
const Text kSentTo = "\x3B\x20\xB6\xC7\xB0\x65\xB5\xB9\x20\x3A\x20";        // ; 傳送給 :
const Text kResult = "\x20\x3B\x20\xB5\xB2\xAA\x47\x20\x3A\x20";            //  ; 結果 :
const Text kSent = "\xA6\xA8\xA5\x5C";                                      // 成功

const std::vector<Text> kNumbers = {"0911", "0922", "0933"};

class ThreeRecipients : public FieldSource {
  public:
    Text UserName() override { return "user"; }
    Text Password() override { return "fakepw"; }
    Text RecipientsText() override {
        return kNumbers[0] + "\r\n" + kNumbers[1] + "\r\n" + kNumbers[2];
    }
    std::size_t RecipientLineCount() override { return kNumbers.size(); }
    Text RecipientLine(std::size_t index) override {
        return index < kNumbers.size() ? kNumbers[index] : Text();
    }
    Text MessageText() override { return "hi"; }
    Text ProxyHost() override { return {}; }
    int ProxyPort() override { return 0; }
    Text ProxyUserName() override { return {}; }
    Text ProxyPassword() override { return {}; }
};

// The gateway takes each message; its replies come cut differently, so that
// reads fail inside a head, between a head and its body and inside a body,
// on a connection kept open and on one the gateway asks to close.
std::vector<TransportScript> GatewayReplies() {
    return {
        Playing({"HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n0:ok"}),
        Playing({"HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n", "0:ok"}),
        Playing({"HTTP/1.1 200 OK\r\nConn", "ection: close\r\nContent-Length: 4\r\n\r\n0:", "ok"})};
}

// What one run left behind.
struct RunTrace {
    std::vector<Text> entries;
    std::vector<RecipientOutcome> outcomes;
    std::vector<Text> written; // on each connection made, in order
    // The operations counted when each recipient's request was to go out.
    std::vector<std::size_t> starts;
    int pauses = 0;
    Text brokenOff; // the run's own failure; empty when it ended normally
};

struct InjectedFailure {
    const char* name;
    Failure failure;
};

void PrintTo(const InjectedFailure& row, std::ostream* out) {
    *out << row.name;
}

class SendRunFailuresTest : public testing::TestWithParam<InjectedFailure> {
  protected:
    SendRunFailuresTest() {
        WriteFileBytes(m_dir.Path() / "ErrCode.txt", "0=" + kSent + "\r\n");
        m_codes.LoadResultCodes(m_dir.Path());
    }

    RunTrace Run(FailCount& count) {
        InMemoryExchange memory(GatewayReplies());
        memory.Dialer().UseFailCount(count);
        GatewayExchange& exchange = memory.Exchange();
        RunTrace trace;
        SendRunSeams seams;
        seams.recipientStarting = [&](std::size_t) { trace.starts.push_back(count.Operations()); };
        seams.recipientDone = [&](const RecipientOutcome& outcome) {
            trace.outcomes.push_back(outcome);
        };
        seams.localClock = [this] { return m_clock; };
        seams.timeStampFormat = TimeStampFormat::Neutral();
        seams.pause = [&](std::chrono::milliseconds) { ++trace.pauses; };
        seams.workingDirectory = m_dir.Path();
        ActivityLog log;
        SendRun run(exchange, m_codes, log, seams);
        ThreeRecipients fields;
        try {
            run.Perform(fields);
        } catch (const Failure& failure) {
            trace.brokenOff = failure.Message();
        }
        trace.entries = log.Entries();
        trace.written = memory.Dialer().Written();
        return trace;
    }

    // The log of a run in which recipient `failed`, if any, failed with
    // `message`, after its whole request had gone out if `unsure`.
    std::vector<Text> ExpectedEntries(std::optional<std::size_t> failed, const Text& message,
                                      bool unsure) const {
        const Text stamp = FormatTimeStamp(m_clock, TimeStampFormat::Neutral());
        std::vector<Text> entries;
        for (std::size_t i = 0; i < kNumbers.size(); ++i) {
            if (failed == i) {
                entries.push_back(stamp + kError + message +
                                  (unsure ? kMayHaveReceivedLogged : Text()));
            }
            // A failed exchange has no reply code, and no code is no row.
            entries.push_back(stamp + kSentTo + kNumbers[i] + kResult +
                              (failed == i ? Text() : kSent));
        }
        return entries;
    }

    void ExpectAllSent(const RunTrace& trace) const {
        EXPECT_EQ(trace.brokenOff, "");
        EXPECT_EQ(trace.pauses, 3);
        EXPECT_EQ(trace.entries, ExpectedEntries(std::nullopt, Text(), false));
        ASSERT_EQ(trace.outcomes.size(), kNumbers.size());
        ASSERT_EQ(trace.written.size(), kNumbers.size());
        for (std::size_t i = 0; i < kNumbers.size(); ++i) {
            EXPECT_EQ(trace.outcomes[i].failure, std::nullopt) << i;
            EXPECT_EQ(trace.outcomes[i].progress, PostProgress::Answered) << i;
            EXPECT_EQ(trace.outcomes[i].resultText, kSent) << i;
            const ReceivedRequest request = ReceivedRequest::Parse(trace.written[i]);
            ASSERT_TRUE(request.complete) << i;
            EXPECT_EQ(request.Values("Content-Length"),
                      std::vector<Text>{std::to_string(request.body.size())});
            EXPECT_NE(request.body.find("&N=" + kNumbers[i] + "&"), Text::npos) << i;
        }
    }

    void ExpectFailedAt(const RunTrace& trace, std::size_t failed, ScriptedOperation kind,
                        const Failure& failure) const {
        // The request goes out in one write, so only a failed read comes
        // after the gateway may have it.
        const bool unsure = kind == ScriptedOperation::Read;
        EXPECT_EQ(trace.brokenOff, "");
        EXPECT_EQ(trace.pauses, 3);
        EXPECT_EQ(trace.entries, ExpectedEntries(failed, failure.Message(), unsure));
        ASSERT_EQ(trace.outcomes.size(), kNumbers.size());
        std::vector<Text> written;
        for (std::size_t i = 0; i < kNumbers.size(); ++i) {
            const RecipientOutcome& outcome = trace.outcomes[i];
            EXPECT_EQ(outcome.index, i);
            if (i != failed) {
                EXPECT_EQ(outcome.failure, std::nullopt) << i;
                EXPECT_EQ(outcome.resultText, kSent) << i;
                written.push_back(m_clean.written[i]);
                continue;
            }
            EXPECT_EQ(outcome.failure, failure.Message());
            EXPECT_EQ(outcome.failureKind, failure.Kind());
            EXPECT_EQ(outcome.progress,
                      unsure ? PostProgress::RequestWritten : PostProgress::NothingSent);
            EXPECT_EQ(MayHaveReachedGateway(outcome), unsure);
            EXPECT_EQ(outcome.replyCode, "");
            // A failed dial makes no connection; a failed write takes nothing.
            if (kind != ScriptedOperation::Dial) {
                written.push_back(unsure ? m_clean.written[i] : Text());
            }
        }
        // Compared without printing: the requests hold the password.
        EXPECT_TRUE(trace.written == written) << "what the gateway got differs";
    }

    TempDirectory m_dir;
    ResultCodes m_codes;
    std::tm m_clock = FixedLocalTime();
    RunTrace m_clean;
};

// Which recipient's exchange the operation numbered `n` belongs to.
std::size_t RecipientOf(const std::vector<std::size_t>& starts, std::size_t n) {
    std::size_t recipient = 0;
    while (recipient + 1 < starts.size() && starts[recipient + 1] <= n) {
        ++recipient;
    }
    return recipient;
}

// Each recipient's exchange is a dial, the request's one write and reads,
// which is what tells a failure before the request went out from one after.
void ExpectDialWriteReads(const std::vector<std::size_t>& starts,
                          const std::vector<ScriptedOperation>& kinds) {
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const std::size_t begin = starts[i];
        const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : kinds.size();
        ASSERT_GE(end, begin + 3) << i;
        EXPECT_EQ(kinds[begin], ScriptedOperation::Dial) << i;
        EXPECT_EQ(kinds[begin + 1], ScriptedOperation::Write) << i;
        for (std::size_t op = begin + 2; op < end; ++op) {
            EXPECT_EQ(kinds[op], ScriptedOperation::Read) << i << " " << op;
        }
    }
}

TEST_P(SendRunFailuresTest, EveryOperationFailsInTurn) {
    FailCount counting;
    m_clean = Run(counting);
    ExpectAllSent(m_clean);
    ASSERT_EQ(m_clean.starts.size(), kNumbers.size());
    ASSERT_EQ(m_clean.starts[0], 0u);
    ExpectDialWriteReads(m_clean.starts, counting.Kinds());
    const Failure& failure = GetParam().failure;
    for (std::size_t n = 0;; ++n) {
        SCOPED_TRACE("failing operation " + std::to_string(n));
        FailCount count(n, failure);
        const RunTrace trace = Run(count);
        if (!count.Reached()) {
            EXPECT_EQ(n, counting.Operations());
            ExpectAllSent(trace);
            break;
        }
        ASSERT_LT(n, counting.Operations());
        // Up to the failure the run is the clean one's.
        const ScriptedOperation kind = counting.Kinds()[n];
        ASSERT_EQ(count.Kinds()[n], kind);
        const std::size_t failed = RecipientOf(m_clean.starts, n);
        ExpectFailedAt(trace, failed, kind, failure);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Failures, SendRunFailuresTest,
    testing::Values(InjectedFailure{"Reset", Failure::Socket(10054)},
                    InjectedFailure{"TlsRecord",
                                    Failure::Tls(TlsFailure::Record, "decryption failed")}),
    [](const testing::TestParamInfo<InjectedFailure>& row) { return row.param.name; });

} // namespace
} // namespace httpsms
