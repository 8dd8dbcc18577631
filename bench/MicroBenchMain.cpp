// micro-bench: each figure of the program's own code runs beside a floor,
// the plainest code that does the same bytes' worth of work, in the same
// binary and the same run, and the ratios of the pairs are printed at the
// end, so that a figure can be read without knowing the machine.

#include "bench/MicroBench.h"

#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace httpsms::bench {
namespace {

bool g_failed = false;

struct Pair {
    const char* figure;
    const char* floor;
};

// Every figure with the floor it is read against.
const Pair kPairs[] = {
    {"EncodeFormValue/1024", "Memcpy/1024"},
    {"EncodeFormValue/65536", "Memcpy/65536"},
    {"ReadReply/ContentLength/4", "CopyReply/ContentLength/4"},
    {"ReadReply/ContentLength/65536", "CopyReply/ContentLength/65536"},
    {"ReadReply/Chunked/4", "CopyReply/Chunked/4"},
    {"ReadReply/Chunked/65536", "CopyReply/Chunked/65536"},
    {"FindResultText/100", "AsciiCaseScan/100"},
    {"FindResultText/10000", "AsciiCaseScan/10000"},
    {"FindResultText/100000", "AsciiCaseScan/100000"},
    {"LoadResultCodes/10485760", "ReadFileIntoString/10485760"},
    {"SendRunOverBlankLines/100000", "FindAndTrimLines/100000"},
    {"WindowFieldsRunOverBlankLines/100000", "SplitPlainText/100000"},
    {"ReadFillAndCountUtf8Table/100000", "CountPlainList/100000"},
    {"ReadFillAndCountBig5Table/100000", "CountPlainList/100000"},
    {"CsvReportPerRecipient", "LogPerRecipient"},
    {"JsonLinesReportPerRecipient", "LogPerRecipient"},
};

// Keeps each benchmark's time per iteration in seconds: the median when
// repetitions are asked for, else the single run's.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    // A reporter of one's own does not see --benchmark_color; colour only
    // for a terminal, so that logs and files stay plain.
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) != 0 ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) {
                continue;
            }
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Iteration || median) {
                const double seconds =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
                const std::string name = run.run_name.str();
                if (median || m_seconds.count(name) == 0 || !m_fromMedian[name]) {
                    m_seconds[name] = seconds;
                    m_fromMedian[name] = median;
                }
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatios() const {
        for (const Pair& pair : kPairs) {
            const auto figure = m_seconds.find(pair.figure);
            const auto floor = m_seconds.find(pair.floor);
            if (figure != m_seconds.end() && floor != m_seconds.end() && floor->second > 0) {
                std::printf("ratio %-28s / %-28s %8.2f x\n", pair.figure, pair.floor,
                            figure->second / floor->second);
            }
        }
    }

  private:
    std::map<std::string, double> m_seconds;
    std::map<std::string, bool> m_fromMedian;
};

} // namespace

void FailRun(benchmark::State& state, const char* what) {
    g_failed = true;
    state.SkipWithError(what);
}

bool RunFailed() {
    return g_failed;
}

} // namespace httpsms::bench

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 2;
    }
    httpsms::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return httpsms::bench::RunFailed() ? 1 : 0;
}
