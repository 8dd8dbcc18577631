/*
 * Turns a bench's command line into options and, after the timed loop has run, its raw latencies
 * into tab-separated figures and an exit code. Parsing comes first and ends the process with
 * status 2 on bad input, so the loop starts only with checked counts and a non-empty URL.
 * Reporting sorts the latencies before it asks for percentiles, since the rank lookup indexes the
 * vector as it stands. Figures go to stdout, usage and failure notes to stderr.
 */
#include "bench/BenchHarness.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <optional>
#include <string_view>

namespace httpsms::bench {
namespace {

[[noreturn]] void ExitWithUsage(const char* program, bool takesTrust) {
    std::fprintf(stderr,
                 "usage: %s --url http://127.0.0.1:PORT/PATH --count N "
                 "[--warmup W] [--label NAME] [--max-seconds S]%s\n",
                 program, takesTrust ? " [--trust FILE]" : "");
    std::exit(2);
}

std::optional<long> ParseCount(const char* text, long least) {
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an old error would otherwise reject a
    // good number.
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < least) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> ParseSeconds(const char* text) {
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text, &end);
    // Written as !(value > 0) so that NaN is refused too; strtod also reads "inf" without an
    // error, hence the finiteness test.
    if (errno != 0 || end == text || *end != '\0' || !(value > 0) || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// False for an unknown name or a bad value.
bool TakeOption(std::string_view name, const char* value, bool takesTrust,
                HarnessOptions& options) {
    // Filled inside the conditions below: a value that does not parse makes its branch false and
    // falls through to the final else, like an unknown name.
    std::optional<long> count;
    std::optional<double> seconds;
    if (name == "--url") {
        options.url = value;
    } else if (name == "--count" && (count = ParseCount(value, 1))) {
        options.count = *count;
    } else if (name == "--warmup" && (count = ParseCount(value, 0))) {
        options.warmup = *count;
    } else if (name == "--label") {
        options.label = value;
    } else if (name == "--max-seconds" && (seconds = ParseSeconds(value))) {
        options.maxSeconds = *seconds;
    } else if (name == "--trust" && takesTrust) {
        options.trustFile = value;
    } else {
        return false;
    }
    return true;
}

} // namespace

HarnessOptions ParseHarnessOptions(int argc, char** argv, const char* defaultLabel,
                                   bool takesTrust) {
    HarnessOptions options;
    options.label = defaultLabel;
    // Options come in name and value pairs, so a last name without a value gets the usage line; a
    // repeated option keeps its last value.
    for (int i = 1; i < argc; i += 2) {
        if (i + 1 >= argc || !TakeOption(argv[i], argv[i + 1], takesTrust, options)) {
            ExitWithUsage(argv[0], takesTrust);
        }
    }
    if (options.url.empty() || options.label.empty()) {
        ExitWithUsage(argv[0], takesTrust);
    }
    return options;
}

double NearestRank(const std::vector<double>& sorted, double percent) {
    if (sorted.empty()) {
        return 0;
    }
    const double exact = percent / 100.0 * static_cast<double>(sorted.size());
    // The small subtraction stops rounding noise just above a whole number from raising the rank
    // by one. With 10 values, 99 percent gives 9.9, so rank 10, index 9; 0 percent gives rank 0,
    // which the clamp lifts to 1.
    auto rank = static_cast<std::size_t>(std::ceil(exact - 1e-9));
    rank = std::clamp<std::size_t>(rank, 1, sorted.size());
    return sorted[rank - 1];
}

int ReportFigures(const HarnessOptions& options, LoopResult result) {
    std::vector<double>& sorted = result.latenciesUs;
    std::sort(sorted.begin(), sorted.end());
    const double sum = std::accumulate(sorted.begin(), sorted.end(), 0.0);
    const double n = static_cast<double>(sorted.size());
    const char* label = options.label.c_str();
    // The rate counts failed attempts as well, while the latency figures cover successes only.
    const double rps =
        result.wallSeconds > 0 ? static_cast<double>(result.attempted) / result.wallSeconds : 0.0;
    std::printf("%s.count\t%ld\trequests\n", label, result.attempted);
    std::printf("%s.failed\t%ld\trequests\n", label, result.failed);
    std::printf("%s.wall\t%.4f\ts\n", label, result.wallSeconds);
    std::printf("%s.rps\t%.1f\treq/s\n", label, rps);
    std::printf("%s.p50\t%.1f\tus\n", label, NearestRank(sorted, 50));
    std::printf("%s.p90\t%.1f\tus\n", label, NearestRank(sorted, 90));
    std::printf("%s.p99\t%.1f\tus\n", label, NearestRank(sorted, 99));
    std::printf("%s.min\t%.1f\tus\n", label, sorted.empty() ? 0.0 : sorted.front());
    std::printf("%s.max\t%.1f\tus\n", label, sorted.empty() ? 0.0 : sorted.back());
    std::printf("%s.mean\t%.1f\tus\n", label, sorted.empty() ? 0.0 : sum / n);
    std::fflush(stdout);
    // A run cut short gives 3 even when exchanges also failed.
    if (result.cutShort) {
        return 3;
    }
    return result.failed > 0 ? 1 : 0;
}

void FirstFailureNote::operator()(const char* message) {
    if (!m_noted) {
        m_noted = true;
        std::fprintf(stderr, "%s: first failure: %s\n", m_program, message);
    }
}

} // namespace httpsms::bench
