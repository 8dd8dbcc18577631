#pragma once
// The run's fields as the command line gathers them: the recipients as the
// lines they were read as, each with where it came from, made once where the
// inputs are read. The request, each line's text, the guards, the report and
// the retry files all index this one list.

#include "cli/RecipientSource.h"
#include "sending/FixedFields.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace httpsms::cli {

// One recipient line of an argument, the -t file or a --table row.
struct Recipient {
    Text line{};              // code page 950 as read, no line break: what the run reads
    std::string place{};      // "argument 2", "numbers.txt:7", "people.csv, row 4"
    RecipientSource source{}; // as the report names it
    // The text of a table's row when the message names columns (empty for a
    // line the run passes as blank); none: the message.
    std::optional<Text> message{};
};

// The other fields are the values' as FixedFields holds them; the values'
// `recipients` are left empty, the recipients take their place.
class CommandFields : public FixedFields {
  public:
    CommandFields(FieldValues values, std::vector<Recipient> recipients);

    // Each line followed by CR LF: empty only when there are no lines, and
    // its lines (FindLines) are these. Made when asked, for the completeness
    // check.
    Text RecipientsText() override;
    std::size_t RecipientLineCount() override { return m_recipients.size(); }
    Text RecipientLine(std::size_t index) override;
    Text MessageTextFor(std::size_t index) override;

    const std::vector<Recipient>& Recipients() const { return m_recipients; }

  private:
    std::vector<Recipient> m_recipients;
};

} // namespace httpsms::cli
