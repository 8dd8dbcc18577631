#include "cli/CommandRun.h"

#include "cli/Interrupt.h"
#include "cli/PreSendCheck.h"
#include "cli/ProgressLine.h"
#include "sending/ActivityLog.h"
#include "sending/ResultCodes.h"
#include "sending/SendRun.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

namespace httpsms::cli {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kProgressSlice{250};

std::string Counted(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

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

// What the run has done so far, for the lines, the progress and the summary.
class RunReport {
  public:
    RunReport(FixedFields& fields, const SendOptions& options, const TextEncoding& output,
              milliseconds pause, std::FILE* out, std::FILE* err)
        : m_fields(fields), m_toVisit(NonBlankIndexes(fields)), m_options(options),
          m_output(output), m_pause(pause), m_out(out), m_progress(err, !options.quiet) {}

    void Starting() {
        m_currentStart = Clock::now();
        ++m_started;
        Draw();
    }

    void Done(const RecipientOutcome& outcome) {
        m_exchangeTime += std::chrono::duration_cast<milliseconds>(Clock::now() - m_currentStart);
        ++m_visited;
        m_lastIndex = outcome.index;
        if (outcome.failure) {
            m_failedLines.push_back(outcome.line);
        }
        if (m_options.quiet && !outcome.failure) {
            return;
        }
        m_progress.Clear();
        std::fprintf(m_out, "[%zu/%zu] %s  %s\n", m_visited, m_toVisit.size(),
                     m_output.FromCodePage950(outcome.line).c_str(), ResultColumn(outcome).c_str());
        std::fflush(m_out);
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
                        "] " + m_output.FromCodePage950(line) + "  about " +
                        FormatDuration(left.count()) + " left");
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

    std::string Summary(bool interrupted, Clock::duration taken,
                        const std::filesystem::path& log) const {
        const std::size_t failed = m_failedLines.size();
        std::string text =
            Counted(m_visited - failed, "recipient sent", "recipients sent") + ", " +
            Counted(failed, "exchange failed", "exchanges failed") + ", " +
            Counted(BlankLinesPassed(interrupted), "blank line skipped", "blank lines skipped");
        if (interrupted) {
            text += ", " + std::to_string(m_toVisit.size() - m_visited) + " not reached";
        }
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(taken).count();
        return text + " in " + FormatDuration(seconds) + "; log: " + log.string();
    }

    bool AnyFailed() const { return !m_failedLines.empty(); }

  private:
    std::string ResultColumn(const RecipientOutcome& outcome) const {
        const std::string result = m_output.FromCodePage950(outcome.resultText);
        if (!outcome.failure) {
            return result;
        }
        std::string text = OnOneLine(m_output.FromCodePage950(*outcome.failure));
        return result.empty() ? text : text + " (" + result + ")";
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
    const TextEncoding& m_output;
    milliseconds m_pause;
    std::FILE* m_out;
    ProgressLine m_progress;
    std::size_t m_started = 0;
    std::size_t m_visited = 0;
    std::size_t m_lastIndex = 0;
    Clock::time_point m_currentStart;
    milliseconds m_exchangeTime{0};
    std::vector<Text> m_failedLines;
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

// Cut short by a signal, so that an interrupt never waits for the pause.
void Pause(milliseconds length, RunReport& report) {
    const auto end = Clock::now() + length;
    for (auto left = length; left.count() > 0;
         left = std::chrono::duration_cast<milliseconds>(end - Clock::now())) {
        if (WaitForInterrupt(std::min(left, kProgressSlice))) {
            return;
        }
        report.Draw();
    }
}

bool WriteRetryFile(const std::string& name, const std::vector<Text>& lines,
                    const TextEncoding& encoding, std::FILE* err) {
    std::ofstream file(name, std::ios::binary | std::ios::trunc);
    for (const Text& line : lines) {
        file << encoding.FromCodePage950(line) << '\n';
    }
    file.close();
    if (!file) {
        std::fprintf(err, "httpsms-send: cannot write %s: %s\n", name.c_str(),
                     std::strerror(errno));
        return false;
    }
    return true;
}

} // namespace

int RunSend(const SendOptions& options, const CommandInputs& inputs, const TextEncoding& encoding,
            const TextEncoding& output, const RunSettings& settings, std::FILE* out,
            std::FILE* err) {
    const auto started = Clock::now();
    const std::filesystem::path directory =
        std::filesystem::absolute(options.directory).lexically_normal();
    FixedFields fields = FieldsOf(inputs);
    RunReport report(fields, options, output, settings.pauseLength, out, err);
    ResultCodes codes;
    LoadCodes(codes, directory, output, err);
    ActivityLog log;
    GatewayExchange exchange(settings.exchange);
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
    seams.processEvents = [&] {
        if (!stopWhenInterrupted()) {
            report.Starting();
        }
    };
    seams.recipientDone = [&](const RecipientOutcome& outcome) { report.Done(outcome); };
    seams.pause = [&](milliseconds length) { Pause(length, report); };
    run.emplace(exchange, codes, log, std::move(seams));
    exchange.SetIdleHook([&] {
        if (!stopWhenInterrupted()) {
            report.Draw();
        }
    });

    bool written = true;
    try {
        run->Perform(fields);
    } catch (const Failure& failure) {
        report.ClearProgress();
        std::fprintf(err, "httpsms-send: %s\n", output.FromCodePage950(failure.Message()).c_str());
        written = false;
    }
    report.ClearProgress();
    const bool interrupted = Interrupted();
    if (options.failedTo) {
        written =
            WriteRetryFile(*options.failedTo, report.LinesToRetry(interrupted), encoding, err) &&
            written;
    }
    if (!options.quiet) {
        std::fprintf(err, "httpsms-send: %s\n",
                     report
                         .Summary(interrupted, Clock::now() - started,
                                  (directory / "SMSLog.txt").lexically_normal())
                         .c_str());
    }
    if (!written) {
        return 3;
    }
    return interrupted ? 130 : report.AnyFailed() ? 1 : 0;
}

} // namespace httpsms::cli
