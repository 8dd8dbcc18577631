#pragma once
// The run's fields gathered from the command line, its files and the
// environment, all converted to code page 950 at this edge.

#include "cli/Passwords.h"
#include "cli/SendOptions.h"
#include "cli/TextEncoding.h"
#include "sending/LineSpans.h"
#include "sending/SendRun.h"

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

// A LF or a lone CR becomes CR LF, as the window gives line breaks.
Text WithCrLf(std::string_view text);

// The run's view of the gathered inputs; they do not change while it runs,
// so the lines are found once.
class CommandFields : public FieldSource {
  public:
    explicit CommandFields(const CommandInputs& inputs)
        : m_inputs(inputs), m_lines(FindLines(inputs.recipients)) {}
    Text UserName() override { return m_inputs.user; }
    Text Password() override { return m_inputs.password; }
    Text RecipientsText() override { return m_inputs.recipients; }
    std::size_t RecipientLineCount() override { return m_lines.size(); }
    Text RecipientLine(std::size_t index) override {
        return index < m_lines.size()
                   ? m_inputs.recipients.substr(m_lines[index].offset, m_lines[index].length)
                   : Text();
    }
    Text MessageText() override { return m_inputs.message; }
    Text ProxyHost() override { return m_inputs.proxyHost; }
    int ProxyPort() override { return m_inputs.proxyPort; }
    Text ProxyUserName() override { return m_inputs.proxyUser; }
    Text ProxyPassword() override { return m_inputs.proxyPassword; }

  private:
    const CommandInputs& m_inputs;
    std::vector<LineSpan> m_lines;
};

} // namespace httpsms::cli
