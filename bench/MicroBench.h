#pragma once
// What the micro benchmarks share: a benchmark whose work gave a wrong
// result fails the whole run, so that the quick smoke run under ctest
// catches a benchmark that times broken work instead of the real thing.

#include <benchmark/benchmark.h>
#include <string>

namespace httpsms::bench {

// Marks the benchmark in hand as failed and makes micro-bench exit 1.
void FailRun(benchmark::State& state, const char* what);

bool RunFailed();

// The `row`th of the benchmarks' mobile numbers: "09" and eight digits,
// the same for the same row.
inline std::string MobileNumberOf(long row) {
    return "09" + std::to_string(10000000 + row % 90000000);
}

} // namespace httpsms::bench
