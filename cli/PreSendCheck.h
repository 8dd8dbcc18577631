#pragma once
// --check: everything read and converted as for a send, then a report of
// what the send would do, with nothing sent and nothing logged.

#include "cli/CommandInputs.h"
#include "cli/SendOptions.h"
#include "cli/TableRecipients.h"
#include "cli/TextEncoding.h"

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace httpsms::cli {

// The passwords whose sources are given (a file, a variable); one that would
// be asked on the terminal gets a stand-in, and the report says so, since
// the answer cannot be looked at beforehand. Nothing is asked. Throws
// UsageError when no source is there at all.
void TakePasswordsForCheck(const SendOptions& options, const TextEncoding& encoding,
                           FieldValues& values, std::FILE* out);

// Gives the exit status: 0 when a send would start, 2 when it would be
// refused, 3 when it would stop at once since SMSLog.txt or a --failed-to or
// --unsure-to file cannot be written (the reason on `err`). `pause` is the
// run's pause after each recipient; `table` what --table gave.
int RunPreSendCheck(const SendOptions& options, CommandFields& fields,
                    const std::optional<TableSummary>& table, const TextEncoding& output,
                    std::chrono::milliseconds pause, std::FILE* out, std::FILE* err);

// After trimming: an optional "+" and 8 to 15 digits.
bool LooksLikeMobileNumber(std::string_view line);

} // namespace httpsms::cli
