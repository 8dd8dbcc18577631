#pragma once
// The send run of httpsms-send: the window's run over the gathered inputs,
// with a line per recipient on standard output, the progress line and the
// summary on standard error, and the list of failed recipient lines.

#include "cli/CommandInputs.h"
#include "cli/SendOptions.h"
#include "cli/TextEncoding.h"
#include "sending/GatewayExchange.h"
#include "sending/SendRun.h"

#include <chrono>
#include <cstdio>

namespace httpsms::cli {

// What a run is given besides its options. The program takes the defaults;
// a test that runs the command inside itself shortens the pause.
struct RunSettings {
    std::chrono::milliseconds pauseLength = kPauseAfterRecipient;
    // The program's entry gives the network's.
    DialerFactory dialer;
};

// The fields have passed the completeness check. Nothing is sent unless
// "SMSLog.txt" and the --failed-to and --unsure-to files can be opened
// first; a run that breaks off, at its start too, still writes them (every
// line not reached among the failed ones) and prints its summary. Gives the
// exit status: 0 every recipient sent, 1 at least one exchange failed, was
// refused or may have reached the gateway, 2 a retry file proved, once
// open, to be the log, the table or the other one (nothing sent, nothing
// replaced), 3 a file could not be written or the run broke off (that wins
// over 0 and 1), 129 or 130 a signal came (InterruptedStatus). A run that
// --stop-on or --stop-after ended gives 1.
int RunSend(const SendOptions& options, CommandFields& fields, const TextEncoding& encoding,
            const TextEncoding& output, const RunSettings& settings, std::FILE* out,
            std::FILE* err);

} // namespace httpsms::cli
