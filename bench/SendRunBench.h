#pragma once
// A whole send run over many blank recipient lines and one number, for any
// front end's FieldSource: the run must read each line at the cost of that
// line, so its time grows with the text, never with its square.

#include "bench/MicroBench.h"
#include "sending/SendRun.h"

#include <functional>
#include <memory>

namespace httpsms::bench {

constexpr long kBlankLines = 100000;

// 100,000 blank lines, CR LF after each, then the one number.
Text BlankLinesThenANumber(long blankLines);

using FieldsMaker = std::function<std::unique_ptr<FieldSource>()>;

// Performs one run per iteration, over fields made afresh for it, against a
// gateway that refuses at once, with no pause; fails the benchmark unless
// the run posted to the number alone (its error line and its result line).
void TimeSendRuns(benchmark::State& state, const FieldsMaker& makeFields);

} // namespace httpsms::bench
