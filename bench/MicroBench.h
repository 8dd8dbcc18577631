#pragma once
// What the micro benchmarks share: a benchmark whose work gave a wrong
// result fails the whole run, so that the quick smoke run under ctest
// catches a benchmark that times broken work instead of the real thing.

#include <benchmark/benchmark.h>

namespace httpsms::bench {

// Marks the benchmark in hand as failed and makes micro-bench exit 1.
void FailRun(benchmark::State& state, const char* what);

bool RunFailed();

} // namespace httpsms::bench
