#include "sending/SendRun.h"

#include "sending/ScopedFlag.h"
#include "sending/Secret.h"

#include <exception>
#include <thread>
#include <utility>

namespace httpsms {
namespace {

// "資料輸入不完整 !"
const Text kIncomplete = "\xB8\xEA\xAE\xC6\xBF\xE9\xA4\x4A\xA4\xA3\xA7\xB9\xBE\xE3\x20\x21";
// "傳送給 : "
const Text kSendingTo = "\xB6\xC7\xB0\x65\xB5\xB9\x20\x3A\x20";
// " 中..."
const Text kInProgress = "\x20\xA4\xA4\x2E\x2E\x2E";
// "; 錯誤發生 : "
const Text kErrorOccurred = "\x3B\x20\xBF\xF9\xBB\x7E\xB5\x6F\xA5\xCD\x20\x3A\x20";
// "; 傳送給 : "
const Text kSentTo = "\x3B\x20\xB6\xC7\xB0\x65\xB5\xB9\x20\x3A\x20";
// " ; 結果 : "
const Text kResult = "\x20\x3B\x20\xB5\xB2\xAA\x47\x20\x3A\x20";
// " - 閘道可能已收到此簡訊，重送前請先確認"
const Text kMayHaveReceived = "\x20\x2D\x20\xB9\x68\xB9\x44\xA5\x69\xAF\xE0\xA4\x77\xA6\xAC"
                              "\xA8\xEC\xA6\xB9\xC2\xB2\xB0\x54\xA1\x41\xAD\xAB\xB0\x65\xAB"
                              "\x65\xBD\xD0\xA5\xFD\xBD\x54\xBB\x7B";

} // namespace

SendRun::SendRun(GatewayExchange& exchange, const ResultCodes& codes, ActivityLog& log,
                 SendRunSeams seams)
    : m_exchange(exchange), m_codes(codes), m_log(log), m_seams(std::move(seams)) {
    // Seams left empty get a default here, so the run can call them without testing first.
    if (!m_seams.localClock) {
        m_seams.localClock = LocalTimeNow;
    }
    if (!m_seams.processEvents) {
        m_seams.processEvents = [] {};
    }
    if (!m_seams.recipientStarting) {
        m_seams.recipientStarting = [](std::size_t) {};
    }
    if (!m_seams.pause) {
        m_seams.pause = [](std::chrono::milliseconds length) {
            std::this_thread::sleep_for(length);
        };
    }
}

void SendRun::Cancel() {
    // The flag ends the loop, while the exchange's Cancel ends only the wait in progress. The
    // interrupted recipient is still logged and reported as a failure.
    m_cancelled = true;
    m_exchange.Cancel();
}

// A failure that breaks off the run travels unchanged (std::bad_alloc stays
// std::bad_alloc); only a failed save in the clean-up takes its place.
void SendRun::Perform(FieldSource& fields) {
    // The event and idle hooks can lead back here while a run is under way; such a nested call
    // does nothing.
    if (m_running) {
        return;
    }
    const ScopedFlag running(m_running);
    m_cancelled = false;
    // Chosen once per run, so its log entries share one format; TimeStampNow relies on it being
    // set.
    m_timeStampFormat =
        m_seams.timeStampFormat ? *m_seams.timeStampFormat : TimeStampFormat::FromProcessLocale();
    // These two steps stand outside the try: an incomplete form fails before anything is sent,
    // logged or saved.
    CheckCompleteness(fields);
    ApplyProxyFields(fields);
    std::exception_ptr brokenOff;
    try {
        VisitRecipients(fields);
    } catch (...) {
        brokenOff = std::current_exception();
    }
    // Closed before the save, so that a save that fails leaves no connection open.
    DropOpenConnection();
    m_log.Save(m_seams.workingDirectory);
    if (brokenOff) {
        std::rethrow_exception(brokenOff);
    }
}

bool MayHaveReachedGateway(const RecipientOutcome& outcome) {
    return outcome.failure && outcome.progress == PostProgress::RequestWritten;
}

void CheckCompleteness(FieldSource& fields) {
    const bool userName = !fields.UserName().empty();
    const bool password = !Secret(fields.Password()).Empty();
    const bool recipients = !fields.RecipientsText().empty();
    const bool message = !fields.MessageText().empty();
    if (!userName || !password || !recipients || !message) {
        throw Failure::Input(kIncomplete);
    }
}

// An empty host clears the proxy, so a proxy the user has removed from the
// form is no longer used.
void SendRun::ApplyProxyFields(FieldSource& fields) {
    if (fields.ProxyHost().empty()) {
        m_exchange.ApplyProxy(Text(), 0, Text(), Text());
        return;
    }
    const Text host = fields.ProxyHost();
    const int port = fields.ProxyPort();
    const Text userName = fields.ProxyUserName();
    const Secret password(fields.ProxyPassword());
    m_exchange.ApplyProxy(host, port, userName, password.View());
}

void SendRun::VisitRecipients(FieldSource& fields) {
    const std::size_t count = fields.RecipientLineCount();
    // The index counts blank lines too: for "A", "", "B" the recipients are reported as 0 and 2.
    for (std::size_t index = 0; index < count && !m_cancelled; ++index) {
        if (TrimLowBytes(fields.RecipientLine(index)).empty()) {
            continue;
        }
        m_seams.processEvents();
        // The events just processed may have called Cancel, so the flag is tested again before
        // anything is sent.
        if (m_cancelled) {
            return;
        }
        m_seams.recipientStarting(index);
        SendTo(fields, index);
    }
}

void SendRun::SendTo(FieldSource& fields, std::size_t index) {
    m_seams.showStatus(kSendingTo + fields.RecipientLine(index) + kInProgress);
    const Text userName = fields.UserName();
    const Secret password(fields.Password());
    const Text number = fields.RecipientLine(index);
    const Text message = fields.MessageTextFor(index);
    Text replyText;
    RecipientOutcome outcome;
    outcome.index = index;
    try {
        m_exchange.PostRequest(userName, password.View(), number, message, replyText);
    } catch (const Failure& failure) {
        outcome.failure = failure.Message();
        outcome.failureKind = failure.Kind();
    }
    outcome.progress = m_exchange.LastPostProgress();
    if (outcome.failure) {
        m_log.Append(TimeStampNow() + kErrorOccurred + *outcome.failure +
                     (MayHaveReachedGateway(outcome) ? kMayHaveReceived : Text()));
        DropOpenConnection();
        // What came of a body cut short is no reply: "0:SENT-OK" cut after
        // "0" would read as a success beside the failure, "10:failed" cut
        // after "1" as code 1.
        replyText.clear();
    }
    outcome.replyCode = ExtractReplyCode(replyText);
    outcome.resultText = m_codes.FindResultText(outcome.replyCode);
    m_seams.showStatus(outcome.resultText);
    const Text stamp = TimeStampNow();
    outcome.line = fields.RecipientLine(index);
    m_log.Append(stamp + kSentTo + outcome.line + kResult + outcome.resultText);
    SaveKeepingEntries();
    m_seams.recipientDone(outcome);
    if (!m_cancelled) {
        m_seams.pause(m_seams.pauseLength);
    }
}

// A failed save keeps its entries for the next one; the clean-up's save
// reports the failure.
void SendRun::SaveKeepingEntries() {
    try {
        m_log.Save(m_seams.workingDirectory);
    } catch (const Failure&) {
    }
}

void SendRun::DropOpenConnection() {
    if (m_exchange.ConnectionOpen()) {
        m_exchange.DropConnection();
    }
}

Text SendRun::TimeStampNow() const {
    return FormatTimeStamp(m_seams.localClock(), *m_timeStampFormat);
}

} // namespace httpsms
