#pragma once
// --check: everything read and converted as for a send, then a report of
// what the send would do, with nothing sent and nothing logged.

#include "cli/CommandInputs.h"
#include "cli/SendOptions.h"
#include "cli/TextEncoding.h"

#include <chrono>
#include <cstdio>

namespace httpsms::cli {

// Gives the exit status: 0 when a send would start, 2 when it would be
// refused, 3 when it would stop at once since SMSLog.txt or a --failed-to or
// --unsure-to file cannot be written (the reason on `err`). Reads the password sources that are
// given but asks nothing on the terminal.
int RunPreSendCheck(const SendOptions& options, CommandInputs inputs, const TextEncoding& encoding,
                    const TextEncoding& output, std::FILE* out, std::FILE* err);

// After trimming: an optional "+" and 8 to 15 digits.
bool LooksLikeMobileNumber(std::string_view line);

// "3 s", "2 min 05 s", "1 h 02 min", to the nearest second: a run of
// 14.6 s took "15 s", not "14 s".
std::string FormatDuration(std::chrono::milliseconds length);

} // namespace httpsms::cli
