/*
 * Serves a run's fields from stored values, cutting recipient lines out of the text by spans
 * computed at construction.
 */
#include "sending/FixedFields.h"

#include "sending/Secrets.h"

#include <utility>

namespace httpsms {

// The spans are found in m_values because values has already been moved from.
FixedFields::FixedFields(FieldValues values)
    : m_values(std::move(values)), m_lines(FindLines(m_values.recipients)) {}

FixedFields::~FixedFields() {
    WipeSecret(m_values.password);
    WipeSecret(m_values.proxyPassword);
}

Text FixedFields::RecipientLine(std::size_t index) {
    if (index >= m_lines.size()) {
        return Text();
    }
    return m_values.recipients.substr(m_lines[index].offset, m_lines[index].length);
}

} // namespace httpsms
