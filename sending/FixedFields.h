#pragma once
// The fields of a run held as plain values, for a front end whose inputs do
// not change while the run goes on (a command line, a benchmark, a test):
// the recipient lines are found once, so every read costs its own line.

#include "sending/FieldSource.h"
#include "sending/LineSpans.h"
#include "sending/Text.h"

#include <vector>

namespace httpsms {

struct FieldValues {
    Text userName{};
    Text password{};
    Text recipients{}; // lines separated by CR LF (or LF, or CR)
    Text message{};    // line breaks as CR LF
    Text proxyHost{};
    int proxyPort = 0;
    Text proxyUserName{};
    Text proxyPassword{};
};

class FixedFields : public FieldSource {
  public:
    explicit FixedFields(FieldValues values);
    // The two passwords are wiped.
    ~FixedFields() override;
    FixedFields(FixedFields&&) = default;
    FixedFields& operator=(FixedFields&&) = default;

    Text UserName() override { return m_values.userName; }
    Text Password() override { return m_values.password; }
    Text RecipientsText() override { return m_values.recipients; }
    std::size_t RecipientLineCount() override { return m_lines.size(); }
    Text RecipientLine(std::size_t index) override;
    Text MessageText() override { return m_values.message; }
    Text ProxyHost() override { return m_values.proxyHost; }
    int ProxyPort() override { return m_values.proxyPort; }
    Text ProxyUserName() override { return m_values.proxyUserName; }
    Text ProxyPassword() override { return m_values.proxyPassword; }

  private:
    FieldValues m_values;
    std::vector<LineSpan> m_lines;
};

} // namespace httpsms
