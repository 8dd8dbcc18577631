// What a recipient costs the --report beside what it costs the log: the
// log's entry of a sent SMS with its time stamp and the save after every
// recipient, against the report's row with its ISO 8601 time and its one
// write, in CSV and in JSON lines. Each into a file of its own in a fresh
// folder, as a run writes them.

#include "bench/MicroBench.h"
#include "cli/RecipientReport.h"
#include "sending/ActivityLog.h"
#include "sending/TimeStamp.h"
#include "tests/support/TempDirectory.h"

#include <ctime>
#include <string>

namespace httpsms::bench {
namespace {

// "; 傳送給 : " and " ; 結果 : " of the log, and "結果 OK".
const Text kSentTo = "\x3B\x20\xB6\xC7\xB0\x65\xB5\xB9\x20\x3A\x20";
const Text kResult = "\x20\x3B\x20\xB5\xB2\xAA\x47\x20\x3A\x20";
const Text kResultText = "\xB5\xB2\xAA\x47 OK";

void LogPerRecipient(benchmark::State& state) {
    const TempDirectory directory("httpsms-bench");
    const TimeStampFormat format = TimeStampFormat::FromProcessLocale();
    ActivityLog log;
    long row = 0;
    for (auto _ : state) {
        const std::time_t now = std::time(nullptr);
        const Text stamp = FormatTimeStamp(*std::localtime(&now), format);
        log.Append(stamp + kSentTo + MobileNumberOf(row) + kResult + kResultText);
        log.Save(directory.Path());
        ++row;
    }
    if (log.Entries().size() != static_cast<std::size_t>(row)) {
        FailRun(state, "the log did not keep an entry a recipient");
    }
    state.SetItemsProcessed(state.iterations());
}

void ReportPerRecipient(benchmark::State& state, cli::ReportFormat format) {
    const TempDirectory directory("httpsms-bench");
    cli::RecipientReport report((directory.Path() / "report").string(), format);
    if (!report.Start(stderr)) {
        FailRun(state, "the report could not be started");
        return;
    }
    long row = 0;
    for (auto _ : state) {
        report.Add({{cli::RecipientSource::Kind::ToFileLine, static_cast<std::size_t>(row + 1)},
                    MobileNumberOf(row),
                    cli::ReportOutcome::Sent,
                    "0",
                    kResultText,
                    std::nullopt,
                    std::nullopt,
                    1,
                    cli::IsoLocalTime(std::time(nullptr))},
                   stderr);
        ++row;
    }
    if (!report.Written()) {
        FailRun(state, "a report row was not written");
    }
    state.SetItemsProcessed(state.iterations());
}

void CsvReportPerRecipient(benchmark::State& state) {
    ReportPerRecipient(state, cli::ReportFormat::Csv);
}

void JsonLinesReportPerRecipient(benchmark::State& state) {
    ReportPerRecipient(state, cli::ReportFormat::JsonLines);
}

} // namespace

BENCHMARK(LogPerRecipient)->Unit(benchmark::kMicrosecond);
BENCHMARK(CsvReportPerRecipient)->Unit(benchmark::kMicrosecond);
BENCHMARK(JsonLinesReportPerRecipient)->Unit(benchmark::kMicrosecond);

} // namespace httpsms::bench
