#include "cli/CommandRun.h"

#include "cli/Arguments.h"
#include "cli/FileAccess.h"
#include "cli/Interrupt.h"
#include "cli/PreSendCheck.h"
#include "cli/ProgressLine.h"
#include "cli/RecipientReport.h"
#include "cli/ReportText.h"
#include "cli/RetryFile.h"
#include "cli/RunGuards.h"
#include "cli/UsageError.h"
#include "sending/ActivityLog.h"
#include "sending/Bytes.h"
#include "sending/CodePage.h"
#include "sending/ResultCodes.h"
#include "sending/SendRun.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace httpsms::cli {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Given to PauseUnlessInterrupted with the callback that redraws the progress line, so the time
// left can keep moving during the pause.
constexpr milliseconds kProgressSlice{250};

// Our own messages break lines with CR LF; a line of output holds one.
std::string OnOneLine(const std::string& text) {
    return ReplaceLineBreaks(text, " / ");
}

std::vector<std::size_t> NonBlankIndexes(CommandFields& fields) {
    std::vector<std::size_t> indexes;
    for (std::size_t i = 0; i < fields.RecipientLineCount(); ++i) {
        if (!TrimLowBytes(fields.RecipientLine(i)).empty()) {
            indexes.push_back(i);
        }
    }
    return indexes;
}

const char* const kMayHaveReceived = "the gateway may have received it: check before sending again";

// A refusal needs --sent-code: without it the program cannot know which of
// the table's codes mean "sent".
bool IsRefusal(const RecipientOutcome& outcome, const std::vector<Text>& sentCodes) {
    return !outcome.failure && !sentCodes.empty() && !ReplyCodeAmong(sentCodes, outcome.replyCode);
}

// What the run has done so far, for the lines, the progress and the summary.
// `told` hears every outcome as its line is classified, for the report
// and the guards.
class RunReport {
  public:
    RunReport(CommandFields& fields, const SendOptions& options, std::vector<Text> sentCodes,
              const TextEncoding& output, milliseconds pause, std::FILE* out, std::FILE* err)
        : m_fields(fields), m_toVisit(NonBlankIndexes(fields)), m_options(options),
          m_sentCodes(std::move(sentCodes)), m_output(output), m_pause(pause), m_out(out),
          m_err(err), m_progress(err, !options.quiet) {}

    // Counts before drawing, because Draw finds the current recipient at m_started - 1. The clock
    // starts anew here, and Done adds the time since then to m_exchangeTime.
    void Starting() {
        m_currentStart = Clock::now();
        ++m_started;
        Draw();
    }

    std::function<void(const RecipientOutcome&, ReportOutcome)> told;
    std::function<void(std::size_t)> toldSkipped;
    // A reply that stops the run is no SMS sent, whatever --sent-code says.
    std::vector<Text> stopCodes;

    void Done(const RecipientOutcome& outcome) {
        m_exchangeTime += std::chrono::duration_cast<milliseconds>(Clock::now() - m_currentStart);
        ++m_visited;
        m_lastIndex = outcome.index;
        std::string column;
        ReportOutcome kind = ReportOutcome::Sent;
        if (MayHaveReachedGateway(outcome)) {
            m_unsureLines.push_back(outcome.line);
            column = FailureColumn(outcome) + " - " + kMayHaveReceived;
            kind = ReportOutcome::Unsure;
        } else if (outcome.failure) {
            m_failedLines.push_back(outcome.line);
            ++m_failed;
            column = FailureColumn(outcome);
            kind = ReportOutcome::NotSent;
        } else if (IsRefusal(outcome, m_sentCodes) ||
                   ReplyCodeAmong(stopCodes, outcome.replyCode)) {
            m_failedLines.push_back(outcome.line);
            ++m_refused;
            column = "refused by the gateway: " + RefusalText(outcome);
            kind = ReportOutcome::Refused;
        } else {
            column = m_output.FromCodePage950(outcome.resultText);
        }
        told(outcome, kind);
        if (kind != ReportOutcome::Sent || !m_options.quiet) {
            PrintLine(outcome.line, column);
        }
        if (MayHaveReachedGateway(outcome)) {
            std::fprintf(m_err, "httpsms-send: %s: %s\n",
                         m_output.FromCodePage950(outcome.line).c_str(), kMayHaveReceived);
        }
    }

    // A duplicate passed by --skip-duplicates: visited, neither sent nor failed.
    void Skipped(std::size_t index) {
        ++m_started;
        ++m_visited;
        ++m_skipped;
        m_lastIndex = index;
        toldSkipped(index);
        if (!m_options.quiet) {
            PrintLine(m_fields.RecipientLine(index), "skipped: sent to earlier in this run");
        }
    }

    void Stopped(std::string reason) { m_stopReason = std::move(reason); }
    bool WasStopped() const { return m_stopReason.has_value(); }
    std::string StopReason() const { return "stopped: " + m_stopReason.value_or(""); }

    // The lines a run cut short never reached, in order.
    std::vector<std::size_t> NotReached() const {
        return {m_toVisit.begin() + static_cast<std::ptrdiff_t>(m_visited), m_toVisit.end()};
    }

    void Draw() {
        // There is nothing to show before the first Starting, when m_started - 1 would wrap
        // around, or past the end of the list.
        if (m_started == 0 || m_started > m_toVisit.size()) {
            return;
        }
        const milliseconds mean =
            m_visited == 0 ? milliseconds(0) : m_exchangeTime / static_cast<long>(m_visited);
        const auto spent = std::chrono::duration_cast<milliseconds>(Clock::now() - m_currentStart);
        // The recipients left include the current one: with the third of 12 started, 12 - 3 + 1 =
        // 10. The mean is zero until one exchange is done.
        const auto left = TimeLeft(m_toVisit.size() - m_started + 1, m_pause, mean, spent);
        const Text line = m_fields.RecipientLine(m_toVisit[m_started - 1]);
        m_progress.Draw("[" + std::to_string(m_started) + "/" + std::to_string(m_toVisit.size()) +
                        "] " + m_output.FromCodePage950(line) + "  about " + FormatDuration(left) +
                        " left");
    }

    void ClearProgress() { m_progress.Clear(); }

    // After a run cut short, the lines not reached go with the failed ones.
    std::vector<Text> LinesToRetry(bool cutShort) const {
        std::vector<Text> lines = m_failedLines;
        for (std::size_t i = m_visited; cutShort && i < m_toVisit.size(); ++i) {
            lines.push_back(m_fields.RecipientLine(m_toVisit[i]));
        }
        return lines;
    }
    const std::vector<Text>& UnsureLines() const { return m_unsureLines; }
    bool VisitedAll() const { return m_visited == m_toVisit.size(); }

    std::string Summary(bool cutShort, Clock::duration taken, const std::filesystem::path& log,
                        bool logSaved) const {
        const std::size_t sent =
            m_visited - m_failed - m_refused - m_unsureLines.size() - m_skipped;
        std::string text = Counted(sent, "recipient sent", "recipients sent") + ", " +
                           Counted(m_failed, "exchange failed", "exchanges failed");
        if (!m_sentCodes.empty() || m_refused != 0) {
            text += ", " + std::to_string(m_refused) + " refused by the gateway";
        }
        if (!m_unsureLines.empty()) {
            text +=
                ", " + std::to_string(m_unsureLines.size()) + " unsure (" + kMayHaveReceived + ")";
        }
        if (m_skipped != 0) {
            text += ", " + std::to_string(m_skipped) + " skipped as sent to earlier";
        }
        text +=
            ", " + Counted(BlankLinesPassed(cutShort), "blank line skipped", "blank lines skipped");
        if (cutShort) {
            text += ", " + std::to_string(m_toVisit.size() - m_visited) + " not reached";
        }
        if (m_stopReason) {
            text += "; " + StopReason();
        }
        return text + " in " + FormatDuration(std::chrono::duration_cast<milliseconds>(taken)) +
               (logSaved ? "; log: " : "; log NOT saved: ") + ShownPath(log);
    }

    // Refused recipients count too, as their lines are in m_failedLines.
    bool AnyNotSent() const { return !m_failedLines.empty() || !m_unsureLines.empty(); }

  private:
    void PrintLine(const Text& recipient, const std::string& column) {
        m_progress.Clear();
        std::fprintf(m_out, "[%zu/%zu] %s  %s\n", m_visited, m_toVisit.size(),
                     m_output.FromCodePage950(recipient).c_str(), column.c_str());
        std::fflush(m_out);
    }

    // As the output format has it: the failure, then the result text in
    // brackets, empty or not.
    std::string FailureColumn(const RecipientOutcome& outcome) const {
        return OnOneLine(m_output.FromCodePage950(*outcome.failure)) + " (" +
               m_output.FromCodePage950(outcome.resultText) + ")";
    }

    // Without a result text, as when the code table is missing, the reply code itself is shown,
    // with its control bytes masked to keep them off the terminal.
    std::string RefusalText(const RecipientOutcome& outcome) const {
        if (!outcome.resultText.empty()) {
            return m_output.FromCodePage950(outcome.resultText);
        }
        return "reply code \"" + m_output.FromCodePage950(MaskControlBytes(outcome.replyCode)) +
               "\"";
    }

    std::size_t BlankLinesPassed(bool cutShort) const {
        const std::size_t lines = m_fields.RecipientLineCount();
        if (!cutShort) {
            return lines - m_toVisit.size();
        }
        const std::size_t passed = m_visited == 0 ? 0 : m_lastIndex + 1;
        return passed - std::min(m_visited, passed);
    }

    CommandFields& m_fields;
    std::vector<std::size_t> m_toVisit;
    const SendOptions& m_options;
    std::vector<Text> m_sentCodes;
    const TextEncoding& m_output;
    milliseconds m_pause;
    std::FILE* m_out;
    std::FILE* m_err;
    ProgressLine m_progress;
    std::size_t m_started = 0;
    std::size_t m_visited = 0;
    std::size_t m_lastIndex = 0;
    std::size_t m_failed = 0;
    std::size_t m_refused = 0;
    std::size_t m_skipped = 0;
    std::optional<std::string> m_stopReason;
    Clock::time_point m_currentStart;
    milliseconds m_exchangeTime{0};
    std::vector<Text> m_failedLines;
    std::vector<Text> m_unsureLines;
};

// A missing table is no reason to stop: every result text is then empty.
void LoadCodes(ResultCodes& codes, const std::filesystem::path& directory,
               const TextEncoding& output, std::FILE* err) {
    try {
        codes.LoadResultCodes(directory);
    } catch (const Failure& failure) {
        std::fprintf(err, "httpsms-send: %s\n", output.FromCodePage950(failure.Message()).c_str());
    }
}

struct RetryFiles {
    std::optional<RetryFile> failed;
    std::optional<RetryFile> unsure;
    std::optional<RecipientReport> report; // opened as they are, and refused alike

    const RetryFile* Failed() const { return failed ? &*failed : nullptr; }
    const RetryFile* Unsure() const { return unsure ? &*unsure : nullptr; }
    const RetryFile* Report() const { return report ? &report->File() : nullptr; }
};

// Made or opened before the log and the first request, with nothing emptied
// until the run ends: a run that could not list what it leaves undone sends
// nothing, and a list that turns out to be the log or the other list
// (RefuseOpenedRetryFilesOverOtherFiles) has lost nothing. False, said on
// `err`, when one cannot be opened; the other may be open then.
bool OpenRetryFiles(const SendOptions& options, RetryFiles& files, std::FILE* err) {
    try {
        if (options.failedTo) {
            files.failed.emplace(*options.failedTo);
        }
        if (options.unsureTo) {
            files.unsure.emplace(*options.unsureTo);
        }
        if (options.report) {
            files.report.emplace(*options.report, ReportFormatNamed(options.reportFormat));
        }
        return true;
    } catch (const RetryFileError& error) {
        std::fprintf(err, "httpsms-send: %s\n", error.what());
    }
    return false;
}

// The log is made before the first request, so that a run never sends what
// it could not log.
bool OpenLog(ActivityLog& log, const std::filesystem::path& directory, const TextEncoding& output,
             std::FILE* err) {
    try {
        log.Save(directory);
        return true;
    } catch (const Failure& failure) {
        std::fprintf(err, "httpsms-send: %s\n", output.FromCodePage950(failure.Message()).c_str());
    }
    return false;
}

// False, said on `err`, when either could not be written whole.
bool WriteRetryFiles(RetryFiles& files, const RunReport& report, bool cutShort,
                     const TextEncoding& encoding, std::FILE* err) {
    bool written = true;
    if (files.failed) {
        written = files.failed->Write(report.LinesToRetry(cutShort), encoding, err);
    }
    if (files.unsure) {
        written = files.unsure->Write(report.UnsureLines(), encoding, err) && written;
    }
    return written;
}

std::vector<Text> CodesOf(const std::vector<std::string>& typed, const char* option,
                          const TextEncoding& encoding) {
    std::vector<Text> codes;
    for (const std::string& code : typed) {
        codes.push_back(Text(TrimLowBytes(encoding.ToCodePage950(code, {option}))));
    }
    return codes;
}

// The report's row for a recipient as it is classified; the guards hear it
// too, and a stop they call for is kept for the summary.
void TellOutcome(const RecipientOutcome& outcome, ReportOutcome kind, const CommandFields& fields,
                 std::size_t parts, RetryFiles& files, StopGuard& guard, DuplicateSkipper& skipper,
                 RunReport& report, std::FILE* err) {
    if (files.report) {
        ReportRow row{fields.Recipients().at(outcome.index).source,
                      Text(TrimLowBytes(outcome.line)),
                      kind,
                      Text(WithoutFinalLineBreak(outcome.replyCode)),
                      outcome.resultText,
                      outcome.failure,
                      outcome.failureKind,
                      parts,
                      IsoLocalTime(std::time(nullptr))};
        files.report->Add(row, err);
    }
    skipper.Done(outcome, kind == ReportOutcome::Sent || kind == ReportOutcome::Unsure);
    if (const auto reason = guard.After(outcome)) {
        report.Stopped(*reason);
    }
}

void ReportLine(RetryFiles& files, const CommandFields& fields, std::size_t index,
                ReportOutcome kind, std::size_t parts, std::FILE* err) {
    if (!files.report) {
        return;
    }
    const Recipient& recipient = fields.Recipients().at(index);
    ReportRow row{recipient.source,
                  Text(TrimLowBytes(recipient.line)),
                  kind,
                  Text(),
                  Text(),
                  kind == ReportOutcome::NotSent ? std::optional<Text>("not reached")
                                                 : std::nullopt,
                  std::nullopt,
                  parts,
                  IsoLocalTime(std::time(nullptr))};
    files.report->Add(row, err);
}

// A run cut short, by a stop, a signal or a failure, still has a row for
// every line: those not reached were not sent.
void ReportNotReached(RetryFiles& files, const RunReport& report, CommandFields& fields,
                      std::FILE* err) {
    for (const std::size_t index : report.NotReached()) {
        ReportLine(files, fields, index, ReportOutcome::NotSent,
                   MessageParts(fields.MessageTextFor(index)), err);
    }
}

// The exchange and the run are made inside the caller's catch: either may
// fail for want of a descriptor, and that ends the run as any failure does.
void Perform(FieldSource& fields, const std::filesystem::path& directory, ActivityLog& log,
             RunReport& report, const TextEncoding& output, const RunSettings& settings,
             std::FILE* err) {
    ResultCodes codes;
    LoadCodes(codes, directory, output, err);
    const ExchangeSettings exchangeSettings;
    GatewayExchange exchange(exchangeSettings, settings.dialer(exchangeSettings));
    std::optional<SendRun> run;
    const auto stopWhenInterrupted = [&] {
        if (Interrupted()) {
            run->Cancel();
            return true;
        }
        return false;
    };
    SendRunSeams seams;
    seams.workingDirectory = directory;
    seams.pauseLength = settings.pauseLength;
    seams.processEvents = [&] { stopWhenInterrupted(); };
    seams.recipientStarting = [&](std::size_t) { report.Starting(); };
    seams.recipientDone = [&](const RecipientOutcome& outcome) {
        report.Done(outcome);
        if (report.WasStopped()) {
            run->Cancel(); // after the log entry, with no pause
        }
    };
    // Cut short by a signal, so that an interrupt never waits for the pause.
    seams.pause = [&](milliseconds length) {
        PauseUnlessInterrupted(length, kProgressSlice, [&] { report.Draw(); });
    };
    run.emplace(exchange, codes, log, std::move(seams));
    exchange.SetIdleHook([&] {
        if (!stopWhenInterrupted()) {
            report.Draw();
        }
    });
    run->Perform(fields);
}

// What a run writes besides its lines, opened before the first request,
// and whether each is whole so far.
struct RunFiles {
    std::filesystem::path directory;
    RetryFiles retry;
    ActivityLog log;
    bool retryFilesOpen = false;
    bool logSaved = false;
    bool written = false;
    bool ready = false; // all open and the report started: the run may send
};

void OpenRunFiles(const SendOptions& options, const TextEncoding& output, RunFiles& files,
                  std::FILE* err) {
    files.directory = AbsolutePath(PathOfArgument(options.directory)).lexically_normal();
    files.retryFilesOpen = OpenRetryFiles(options, files.retry, err);
    RefuseOpenedRetryFilesOverOtherFiles(options, files.retry.Failed(), files.retry.Unsure(),
                                         files.retry.Report());
    files.logSaved = OpenLog(files.log, files.directory, output, err);
    files.written = files.retryFilesOpen;
    files.ready = files.retryFilesOpen && files.logSaved &&
                  (!files.retry.report || files.retry.report->Start(err));
}

// The report's rows and the guards hear every line as the run classifies
// it, or as the duplicate skipper passes it.
void HearOutcomes(RunReport& report, RetryFiles& files, StopGuard& guard, DuplicateSkipper& skipper,
                  CommandFields& fields, std::FILE* err) {
    // A table's rows may each have a text of their own.
    const auto partsOf = [&fields](std::size_t index) {
        return MessageParts(fields.MessageTextFor(index));
    };
    report.toldSkipped = [&files, &fields, partsOf, err](std::size_t index) {
        ReportLine(files, fields, index, ReportOutcome::Skipped, partsOf(index), err);
    };
    report.told = [&report, &files, &guard, &skipper, &fields, partsOf,
                   err](const RecipientOutcome& outcome, ReportOutcome kind) {
        TellOutcome(outcome, kind, fields, partsOf(outcome.index), files, guard, skipper, report,
                    err);
    };
}

// What breaks the run off is said on `err`, and what it leaves unsaved is
// marked in `files`.
void PerformSayingFailures(FieldSource& fields, RunFiles& files, RunReport& report,
                           const TextEncoding& output, const RunSettings& settings,
                           std::FILE* err) {
    try {
        Perform(fields, files.directory, files.log, report, output, settings, err);
    } catch (const Failure& failure) {
        // Exchanges fail inside the run; what leaves it is the clean-up's
        // save, or whatever else broke the run off.
        report.ClearProgress();
        std::fprintf(err, "httpsms-send: %s\n", output.FromCodePage950(failure.Message()).c_str());
        files.logSaved = failure.Kind() != FailureKind::File;
        files.written = files.logSaved ? false : files.written;
    } catch (const std::exception& failure) {
        // The clean-up has saved what it could before this travelled on.
        report.ClearProgress();
        std::fprintf(err, "httpsms-send: the run broke off: %s\n", failure.what());
        files.written = false;
    }
}

void WriteRunFiles(RunFiles& files, const RunReport& report, bool cutShort, CommandFields& fields,
                   const TextEncoding& encoding, std::FILE* err) {
    files.written = WriteRetryFiles(files.retry, report, cutShort, encoding, err) && files.written;
    if (cutShort) {
        ReportNotReached(files.retry, report, fields, err);
    }
    // A report never started (the log could not be opened) is left as the
    // retry files are then: made, nothing written.
    files.written = files.written && (!files.logSaved || !files.retryFilesOpen ||
                                      !files.retry.report || files.retry.report->Written());
}

void PrintSummary(const SendOptions& options, const RunReport& report, const RunFiles& files,
                  bool cutShort, Clock::time_point started, std::FILE* err) {
    if (options.quiet && report.WasStopped()) {
        std::fprintf(err, "httpsms-send: %s\n", report.StopReason().c_str());
    }
    if (!options.quiet) {
        std::fprintf(err, "httpsms-send: %s\n",
                     report
                         .Summary(cutShort, Clock::now() - started,
                                  (files.directory / "SMSLog.txt").lexically_normal(),
                                  files.logSaved)
                         .c_str());
    }
}

int ExitStatus(const RunFiles& files, const RunReport& report, bool interrupted) {
    if (!files.written || !files.logSaved) {
        return 3;
    }
    return interrupted ? InterruptedStatus() : report.AnyNotSent() || report.WasStopped() ? 1 : 0;
}

int Send(const SendOptions& options, CommandFields& fields, const TextEncoding& encoding,
         const TextEncoding& output, const RunSettings& settings, std::FILE* out, std::FILE* err) {
    const auto started = Clock::now();
    RunFiles files;
    OpenRunFiles(options, output, files, err);
    RunReport report(fields, options, CodesOf(options.sentCodes, "--sent-code", encoding), output,
                     settings.pauseLength, out, err);
    report.stopCodes = CodesOf(options.stopOn, "--stop-on", encoding);
    StopGuard guard(report.stopCodes, options.stopAfter);
    DuplicateSkipper skipper(fields, options.skipDuplicates,
                             [&](std::size_t index) { report.Skipped(index); });
    HearOutcomes(report, files.retry, guard, skipper, fields, err);
    if (files.ready) {
        PerformSayingFailures(skipper, files, report, output, settings, err);
    }
    report.ClearProgress();
    const bool interrupted = Interrupted();
    // A run cut short by a signal or by a failure lists the lines it never
    // reached with the failed ones, so that the file is the whole rest of
    // the work: a failure at the start leaves --failed-to every line it was
    // given, never an empty list.
    const bool cutShort = interrupted || !report.VisitedAll();
    WriteRunFiles(files, report, cutShort, fields, encoding, err);
    PrintSummary(options, report, files, cutShort, started, err);
    return ExitStatus(files, report, interrupted);
}

} // namespace

int RunSend(const SendOptions& options, CommandFields& fields, const TextEncoding& encoding,
            const TextEncoding& output, const RunSettings& settings, std::FILE* out,
            std::FILE* err) {
    try {
        return Send(options, fields, encoding, output, settings, out, err);
    } catch (const UsageError& error) {
        std::fprintf(err, "httpsms-send: %s\n", error.what());
        return 2;
    } catch (const std::exception& failure) {
        std::fprintf(err, "httpsms-send: %s\n", failure.what());
        return 3;
    }
}

} // namespace httpsms::cli
