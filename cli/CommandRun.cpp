#include "cli/CommandRun.h"

#include "cli/Arguments.h"
#include "cli/Interrupt.h"
#include "cli/PreSendCheck.h"
#include "cli/ProgressLine.h"
#include "cli/ReportText.h"
#include "cli/RetryFile.h"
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
#include <vector>

namespace httpsms::cli {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kProgressSlice{250};

// Our own messages break lines with CR LF; a line of output holds one.
std::string OnOneLine(const std::string& text) {
    return ReplaceLineBreaks(text, " / ");
}

std::vector<std::size_t> NonBlankIndexes(FixedFields& fields) {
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
    return !outcome.failure && !sentCodes.empty() &&
           std::none_of(sentCodes.begin(), sentCodes.end(), [&](const Text& code) {
               return EqualsIgnoringUnicodeCase(code, outcome.replyCode);
           });
}

// What the run has done so far, for the lines, the progress and the summary.
class RunReport {
  public:
    RunReport(FixedFields& fields, const SendOptions& options, std::vector<Text> sentCodes,
              const TextEncoding& output, milliseconds pause, std::FILE* out, std::FILE* err)
        : m_fields(fields), m_toVisit(NonBlankIndexes(fields)), m_options(options),
          m_sentCodes(std::move(sentCodes)), m_output(output), m_pause(pause), m_out(out),
          m_err(err), m_progress(err, !options.quiet) {}

    void Starting() {
        m_currentStart = Clock::now();
        ++m_started;
        Draw();
    }

    void Done(const RecipientOutcome& outcome) {
        m_exchangeTime += std::chrono::duration_cast<milliseconds>(Clock::now() - m_currentStart);
        ++m_visited;
        m_lastIndex = outcome.index;
        std::string column;
        if (outcome.failure && outcome.progress == PostProgress::RequestWritten) {
            m_unsureLines.push_back(outcome.line);
            column = FailureColumn(outcome) + " - " + kMayHaveReceived;
        } else if (outcome.failure) {
            m_failedLines.push_back(outcome.line);
            ++m_failed;
            column = FailureColumn(outcome);
        } else if (IsRefusal(outcome, m_sentCodes)) {
            m_failedLines.push_back(outcome.line);
            ++m_refused;
            column = "refused by the gateway: " + RefusalText(outcome);
        } else if (m_options.quiet) {
            return;
        } else {
            column = m_output.FromCodePage950(outcome.resultText);
        }
        m_progress.Clear();
        const std::string line = m_output.FromCodePage950(outcome.line);
        std::fprintf(m_out, "[%zu/%zu] %s  %s\n", m_visited, m_toVisit.size(), line.c_str(),
                     column.c_str());
        std::fflush(m_out);
        if (outcome.failure && outcome.progress == PostProgress::RequestWritten) {
            std::fprintf(m_err, "httpsms-send: %s: %s\n", line.c_str(), kMayHaveReceived);
        }
    }

    void Draw() {
        if (m_started == 0 || m_started > m_toVisit.size()) {
            return;
        }
        const milliseconds mean =
            m_visited == 0 ? milliseconds(0) : m_exchangeTime / static_cast<long>(m_visited);
        const auto spent = std::chrono::duration_cast<milliseconds>(Clock::now() - m_currentStart);
        const auto left = TimeLeft(m_toVisit.size() - m_started + 1, m_pause, mean, spent);
        const Text line = m_fields.RecipientLine(m_toVisit[m_started - 1]);
        m_progress.Draw("[" + std::to_string(m_started) + "/" + std::to_string(m_toVisit.size()) +
                        "] " + m_output.FromCodePage950(line) + "  about " + FormatDuration(left) +
                        " left");
    }

    void ClearProgress() { m_progress.Clear(); }

    // After an interrupt, the lines not reached go with the failed ones, so
    // the file is the whole rest of the work.
    std::vector<Text> LinesToRetry(bool interrupted) const {
        std::vector<Text> lines = m_failedLines;
        for (std::size_t i = m_visited; interrupted && i < m_toVisit.size(); ++i) {
            lines.push_back(m_fields.RecipientLine(m_toVisit[i]));
        }
        return lines;
    }
    const std::vector<Text>& UnsureLines() const { return m_unsureLines; }

    std::string Summary(bool interrupted, Clock::duration taken, const std::filesystem::path& log,
                        bool logSaved) const {
        const std::size_t sent = m_visited - m_failed - m_refused - m_unsureLines.size();
        std::string text = Counted(sent, "recipient sent", "recipients sent") + ", " +
                           Counted(m_failed, "exchange failed", "exchanges failed");
        if (!m_sentCodes.empty()) {
            text += ", " + std::to_string(m_refused) + " refused by the gateway";
        }
        if (!m_unsureLines.empty()) {
            text +=
                ", " + std::to_string(m_unsureLines.size()) + " unsure (" + kMayHaveReceived + ")";
        }
        text += ", " +
                Counted(BlankLinesPassed(interrupted), "blank line skipped", "blank lines skipped");
        if (interrupted) {
            text += ", " + std::to_string(m_toVisit.size() - m_visited) + " not reached";
        }
        return text + " in " + FormatDuration(std::chrono::duration_cast<milliseconds>(taken)) +
               (logSaved ? "; log: " : "; log NOT saved: ") + ShownPath(log);
    }

    bool AnyNotSent() const { return !m_failedLines.empty() || !m_unsureLines.empty(); }

  private:
    // As the output format has it: the failure, then the result text in
    // brackets, empty or not.
    std::string FailureColumn(const RecipientOutcome& outcome) const {
        return OnOneLine(m_output.FromCodePage950(*outcome.failure)) + " (" +
               m_output.FromCodePage950(outcome.resultText) + ")";
    }

    std::string RefusalText(const RecipientOutcome& outcome) const {
        if (!outcome.resultText.empty()) {
            return m_output.FromCodePage950(outcome.resultText);
        }
        return "reply code \"" + m_output.FromCodePage950(MaskControlBytes(outcome.replyCode)) +
               "\"";
    }

    std::size_t BlankLinesPassed(bool interrupted) const {
        const std::size_t lines = m_fields.RecipientLineCount();
        if (!interrupted) {
            return lines - m_toVisit.size();
        }
        const std::size_t passed = m_visited == 0 ? 0 : m_lastIndex + 1;
        return passed - std::min(m_visited, passed);
    }

    FixedFields& m_fields;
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
};

// Made before the first request: a run that could not list what it leaves
// undone, or log what it does, sends nothing.
bool OpenFilesToWrite(const SendOptions& options, const std::filesystem::path& directory,
                      ActivityLog& log, RetryFiles& files, const TextEncoding& output,
                      std::FILE* err) {
    try {
        log.Save(directory);
        if (options.failedTo) {
            files.failed.emplace(*options.failedTo);
        }
        if (options.unsureTo) {
            files.unsure.emplace(*options.unsureTo);
        }
        return true;
    } catch (const Failure& failure) {
        std::fprintf(err, "httpsms-send: %s\n", output.FromCodePage950(failure.Message()).c_str());
    } catch (const RetryFileError& error) {
        std::fprintf(err, "httpsms-send: %s\n", error.what());
    }
    return false;
}

std::vector<Text> SentCodesOf(const SendOptions& options, const TextEncoding& encoding) {
    std::vector<Text> codes;
    for (const std::string& code : options.sentCodes) {
        codes.push_back(Text(TrimLowBytes(encoding.ToCodePage950(code, {"--sent-code"}))));
    }
    return codes;
}

int Send(const SendOptions& options, FixedFields& fields, const TextEncoding& encoding,
         const TextEncoding& output, const RunSettings& settings, std::FILE* out, std::FILE* err) {
    const auto started = Clock::now();
    const std::filesystem::path directory =
        std::filesystem::absolute(PathOfArgument(options.directory)).lexically_normal();
    ActivityLog log;
    RetryFiles retryFiles;
    if (!OpenFilesToWrite(options, directory, log, retryFiles, output, err)) {
        return 3;
    }
    RunReport report(fields, options, SentCodesOf(options, encoding), output, settings.pauseLength,
                     out, err);
    ResultCodes codes;
    LoadCodes(codes, directory, output, err);
    GatewayExchange exchange;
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
    seams.recipientDone = [&](const RecipientOutcome& outcome) { report.Done(outcome); };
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

    bool logSaved = true;
    bool written = true;
    try {
        run->Perform(fields);
    } catch (const Failure& failure) {
        // Exchanges fail inside the run; what leaves it is the clean-up's
        // save, or whatever else broke the run off.
        report.ClearProgress();
        std::fprintf(err, "httpsms-send: %s\n", output.FromCodePage950(failure.Message()).c_str());
        logSaved = failure.Kind() != FailureKind::File;
        written = logSaved ? false : written;
    } catch (const std::exception& failure) {
        // The clean-up has saved what it could before this travelled on.
        report.ClearProgress();
        std::fprintf(err, "httpsms-send: the run broke off: %s\n", failure.what());
        written = false;
    }
    report.ClearProgress();
    const bool interrupted = Interrupted();
    if (retryFiles.failed) {
        written =
            retryFiles.failed->Write(report.LinesToRetry(interrupted), encoding, err) && written;
    }
    if (retryFiles.unsure) {
        written = retryFiles.unsure->Write(report.UnsureLines(), encoding, err) && written;
    }
    if (!options.quiet) {
        std::fprintf(err, "httpsms-send: %s\n",
                     report
                         .Summary(interrupted, Clock::now() - started,
                                  (directory / "SMSLog.txt").lexically_normal(), logSaved)
                         .c_str());
    }
    if (!written || !logSaved) {
        return 3;
    }
    return interrupted ? InterruptedStatus() : report.AnyNotSent() ? 1 : 0;
}

} // namespace

int RunSend(const SendOptions& options, FixedFields& fields, const TextEncoding& encoding,
            const TextEncoding& output, const RunSettings& settings, std::FILE* out,
            std::FILE* err) {
    try {
        return Send(options, fields, encoding, output, settings, out, err);
    } catch (const std::exception& failure) {
        std::fprintf(err, "httpsms-send: %s\n", failure.what());
        return 3;
    }
}

} // namespace httpsms::cli
