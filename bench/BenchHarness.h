#pragma once
// The command line, the timed loop and the output that exchange-bench and
// its peers (raw-bench, curl-bench) share, so that bench/compare can run
// them in the same rounds and compare their figures line by line.

#include <chrono>
#include <string>
#include <vector>

namespace httpsms::bench {

using Clock = std::chrono::steady_clock;

struct HarnessOptions {
    std::string url;
    long count = 2000;
    long warmup = 20;
    double maxSeconds = 120.0;
    std::string label;
    std::string trustFile; // --trust: CA certificates an https gateway is checked against
};

// Exits with 2 after a usage line on stderr for anything it does not know;
// --trust FILE is known only to the benches that pass `takesTrust`.
HarnessOptions ParseHarnessOptions(int argc, char** argv, const char* defaultLabel,
                                   bool takesTrust = false);

struct LoopResult {
    std::vector<double> latenciesUs; // successful exchanges only
    long attempted = 0;
    long failed = 0;
    double wallSeconds = 0;
    bool cutShort = false; // stopped by --max-seconds
};

// Nearest rank: rank = ceil(p / 100 * n) of the sorted latencies; 0 for none.
double NearestRank(const std::vector<double>& sorted, double percent);

// The ten figure lines on stdout; gives the exit code (0, 1 or 3).
int ReportFigures(const HarnessOptions& options, LoopResult result);

// Tells stderr of the first failed exchange of a run and of no other, so
// that a run against a dead gateway does not flood it. Messages never hold
// the password: it is in the body only.
class FirstFailureNote {
  public:
    explicit FirstFailureNote(const char* program) : m_program(program) {}
    void operator()(const char* message);

  private:
    const char* m_program;
    bool m_noted = false;
};

// `one` returns true for a successful exchange. The warm-up and the timed
// loop both stop starting exchanges once maxSeconds have passed.
template <class Exchange> LoopResult RunTimedLoop(const HarnessOptions& options, Exchange&& one) {
    const auto limit = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(options.maxSeconds));
    const auto warmDeadline = Clock::now() + limit;
    for (long i = 0; i < options.warmup && Clock::now() < warmDeadline; ++i) {
        one();
    }
    LoopResult result;
    result.latenciesUs.reserve(static_cast<std::size_t>(std::min(options.count, 1000000L)));
    const auto start = Clock::now();
    const auto deadline = start + limit;
    for (long i = 0; i < options.count; ++i) {
        if (Clock::now() >= deadline) {
            result.cutShort = true;
            break;
        }
        const auto t0 = Clock::now();
        const bool ok = one();
        const auto t1 = Clock::now();
        ++result.attempted;
        if (ok) {
            result.latenciesUs.push_back(
                std::chrono::duration<double, std::micro>(t1 - t0).count());
        } else {
            ++result.failed;
        }
    }
    result.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    return result;
}

} // namespace httpsms::bench
