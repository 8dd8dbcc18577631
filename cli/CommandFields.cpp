#include "cli/CommandFields.h"

#include <utility>

namespace httpsms::cli {

CommandFields::CommandFields(FieldValues values, std::vector<Recipient> recipients)
    : FixedFields(std::move(values)), m_recipients(std::move(recipients)) {}

Text CommandFields::RecipientsText() {
    Text text;
    for (const Recipient& recipient : m_recipients) {
        text += recipient.line;
        text += "\r\n";
    }
    return text;
}

Text CommandFields::RecipientLine(std::size_t index) {
    if (index >= m_recipients.size()) {
        return Text();
    }
    return m_recipients[index].line;
}

Text CommandFields::MessageTextFor(std::size_t index) {
    if (index < m_recipients.size() && m_recipients[index].message) {
        return *m_recipients[index].message;
    }
    return MessageText();
}

} // namespace httpsms::cli
