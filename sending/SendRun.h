#pragma once
// One send run over the window's fields (or any other front end's): the
// completeness check, the proxy, every non-blank recipient line with its
// exchange, result text, log entries and pause, then the clean-up.

#include "sending/ActivityLog.h"
#include "sending/Failure.h"
#include "sending/FieldSource.h"
#include "sending/GatewayExchange.h"
#include "sending/ResultCodes.h"
#include "sending/Text.h"
#include "sending/TimeStamp.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>

namespace httpsms {

// What became of one recipient line that was sent to, once its entries are
// in the log: for front ends that report every recipient on their own.
struct RecipientOutcome {
    std::size_t index = 0;       // of the line among all recipient lines
    Text line;                   // as read for the result line, untrimmed
    std::optional<Text> failure; // the message of a failed exchange
    std::optional<FailureKind> failureKind;
    // As looked up in the table; after a failure that of an empty reply,
    // whatever part of a body had come.
    Text replyCode;
    Text resultText;
    // Whether the gateway can have the message: after a failure,
    // RequestWritten says it may (MayHaveReachedGateway), NothingSent and
    // a client error's Answered that it has not.
    PostProgress progress = PostProgress::NothingSent;
};

// A failed exchange after which the gateway may still have the message: the
// whole request went out and no reply showed it was not taken. Its error
// line in the log says so and asks to check before sending again; a front
// end must not offer it for a plain second try.
bool MayHaveReachedGateway(const RecipientOutcome& outcome);

// The wait after every recipient, the last one too, so that a front end
// called in a loop keeps the gateway's pace.
inline constexpr std::chrono::milliseconds kPauseAfterRecipient{3000};

// What a run needs besides its fields; every member has a working default.
struct SendRunSeams {
    std::function<void(const Text&)> showStatus = [](const Text&) {};
    std::function<void(const RecipientOutcome&)> recipientDone = [](const RecipientOutcome&) {};
    // Called once before each recipient's request, after its line was found
    // not blank and before its sending notice: the front end handles what is
    // pending (the window its events, so a close made during the pause is
    // seen) and may call SendRun::Cancel, in which case nothing more is
    // posted. The pause itself stays a plain wait.
    std::function<void()> processEvents = [] {};
    // Called once a recipient's request is to go out, after processEvents
    // found no cancel, with the line's index among all recipient lines.
    std::function<void(std::size_t)> recipientStarting = [](std::size_t) {};
    std::function<std::tm()> localClock; // default: local time now
    // Default: the process locale's, taken when a run starts.
    std::optional<TimeStampFormat> timeStampFormat;
    // Default: a plain sleep of the whole length.
    std::function<void(std::chrono::milliseconds)> pause;
    std::chrono::milliseconds pauseLength = kPauseAfterRecipient;
    // Relative, so that making the seams touches no disk: a working
    // directory that was removed fails the first file access, not the start.
    std::filesystem::path workingDirectory = ".";
};

// Throws Failure "資料輸入不完整 !" when the user name, the password, the
// recipients or the message is empty; reads those four and nothing else.
void CheckCompleteness(FieldSource& fields);

class SendRun {
  public:
    SendRun(GatewayExchange& exchange, const ResultCodes& codes, ActivityLog& log,
            SendRunSeams seams = {});

    // Throws Failure: "資料輸入不完整 !" before anything happens, or, after
    // the clean-up, the failure that broke off the run (a failed save wins).
    // Entered again while a run waits (from the idle hook), it returns at
    // once and does nothing: runs never nest.
    void Perform(FieldSource& fields);
    bool InProgress() const { return m_running; }

    // Gives up the exchange in progress; it is logged like any failed
    // exchange, no further recipient is visited and no pause follows. It
    // only sets flags, and is meant to be called from the exchange's idle
    // hook or from processEvents; a signal handler should set a flag of its
    // own that one of those two turns into this call.
    void Cancel();

  private:
    void ApplyProxyFields(FieldSource& fields);
    void VisitRecipients(FieldSource& fields);
    void SendTo(FieldSource& fields, std::size_t index);
    void SaveKeepingEntries();
    void DropOpenConnection();
    Text TimeStampNow() const;

    GatewayExchange& m_exchange;
    const ResultCodes& m_codes;
    ActivityLog& m_log;
    SendRunSeams m_seams;
    std::optional<TimeStampFormat> m_timeStampFormat;
    std::atomic<bool> m_cancelled = false;
    bool m_running = false;
};

} // namespace httpsms
