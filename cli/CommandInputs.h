#pragma once
// The run's fields gathered from the command line, its files and the
// environment, all converted to code page 950 at this edge.

#include "cli/CommandFields.h"
#include "cli/Passwords.h"
#include "cli/SendOptions.h"
#include "cli/TableRecipients.h"
#include "cli/TextEncoding.h"
#include "sending/FixedFields.h"

#include <optional>
#include <string>
#include <vector>

namespace httpsms::cli {

// The eight fields as the run reads them: the recipients as their lines,
// the others in `values` (whose `recipients` and `messages` stay empty).
struct CommandInputs {
    FieldValues values;
    std::vector<Recipient> recipients; // the NUMBER arguments, the -t lines, the --table rows
    std::optional<TableSummary> table; // with --table
};

// Everything but the two passwords. Throws UsageError.
CommandInputs GatherInputs(const SendOptions& options, const TextEncoding& encoding);

PasswordSource GatewayPasswordSource(const SendOptions& options);
// Only when a proxy user is given; there is no proxy password otherwise.
std::optional<PasswordSource> ProxyPasswordSource(const SendOptions& options);

// Fills in the passwords, asking the terminal where no other source is
// given. Throws UsageError, or InterruptedBeforeSending.
void TakePasswords(const SendOptions& options, const TextEncoding& encoding, CommandInputs& inputs);

// A password as read, through the edge its source takes: a file's (its byte
// order mark decides), the terminal's codeset, or `encoding`.
Text PasswordToCodePage950(const ReadPassword& password, const TextEncoding& encoding);

// Each CR LF, LF or lone CR becomes `replacement`.
Text ReplaceLineBreaks(std::string_view text, std::string_view replacement);
// A LF or a lone CR becomes CR LF, as the window gives line breaks.
Text WithCrLf(std::string_view text);

// " (empty: --user, the password)": which of the four fields the
// completeness check needs are empty; nothing when none is.
std::string EmptyFieldsNote(FieldSource& fields);

} // namespace httpsms::cli
