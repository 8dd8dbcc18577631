#pragma once
// The send run of httpsms-send: the window's run over the gathered inputs,
// with a line per recipient on standard output, the progress line and the
// summary on standard error, and the list of failed recipient lines.

#include "cli/CommandInputs.h"
#include "cli/SendOptions.h"
#include "cli/TextEncoding.h"
#include "sending/GatewayExchange.h"

#include <chrono>
#include <cstdio>

namespace httpsms::cli {

// What the program builds in; a test build shortens the pause.
struct RunSettings {
    std::chrono::milliseconds pauseLength{3000};
    ExchangeSettings exchange;
};

// The inputs have passed the completeness check. Gives the exit status: 0
// every exchange succeeded, 1 at least one failed, 3 "SMSLog.txt" or the
// --failed-to file could not be written (that wins over the others), 130 a
// signal came.
int RunSend(const SendOptions& options, const CommandInputs& inputs, const TextEncoding& encoding,
            const TextEncoding& output, const RunSettings& settings, std::FILE* out,
            std::FILE* err);

} // namespace httpsms::cli
