#pragma once
// The run's fields gathered from the command line, its files and the
// environment, all converted to code page 950 at this edge.

#include "cli/Passwords.h"
#include "cli/SendOptions.h"
#include "cli/TextEncoding.h"
#include "sending/FixedFields.h"

#include <string>
#include <vector>

namespace httpsms::cli {

struct CommandInputs {
    Text user;
    Text message;    // line breaks as CR LF
    Text recipients; // lines joined by CR LF
    // Where each recipient line came from ("argument 2", "numbers.txt:7"),
    // in the order of the lines of `recipients`.
    std::vector<std::string> places;
    Text proxyHost; // empty: no proxy
    int proxyPort = 0;
    Text proxyUser;
    Text password;
    Text proxyPassword;
};

// Everything but the two passwords. Throws UsageError.
CommandInputs GatherInputs(const SendOptions& options, const TextEncoding& encoding);

PasswordSource GatewayPasswordSource(const SendOptions& options);
// Only when a proxy user is given; there is no proxy password otherwise.
std::optional<PasswordSource> ProxyPasswordSource(const SendOptions& options);

// Fills in the passwords, asking the terminal where no other source is
// given. Throws UsageError, or InterruptedBeforeSending.
void TakePasswords(const SendOptions& options, const TextEncoding& encoding, CommandInputs& inputs);

// Each CR LF, LF or lone CR becomes `replacement`.
Text ReplaceLineBreaks(std::string_view text, std::string_view replacement);
// A LF or a lone CR becomes CR LF, as the window gives line breaks.
Text WithCrLf(std::string_view text);

// " (empty: --user, the password)": which of the four fields the
// completeness check needs are empty; nothing when none is.
std::string EmptyFieldsNote(FieldSource& fields);

// The run's view of the gathered inputs, which do not change while it runs.
FixedFields FieldsOf(const CommandInputs& inputs);

} // namespace httpsms::cli
