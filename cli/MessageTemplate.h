#pragma once
// A message sent from a recipient table: "{name}" stands for that row's
// cell in the column "name" (letter case ignored, as the header's names
// and --number-column are), "{{" and "}}" for a brace. A message without a
// table is no template: its braces are sent as they are.

#include "cli/TextEncoding.h"
#include "sending/Text.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace httpsms::cli {

class MessageTemplate {
  public:
    // `message` in code page 950; `place` names it in refusals ("--message",
    // "message.txt"). Checked against the header once, before anything is
    // sent: throws UsageError for a "{" or "}" that is not doubled and opens
    // or closes no name, for "{}", and for a name no column has.
    MessageTemplate(std::string_view message, const std::vector<Text>& header,
                    const std::string& place, const TextEncoding& output);

    // True when the message names no column: every row gets the same text.
    bool SameForEveryRow() const { return m_columns.empty(); }

    // The indexes of the columns named, in the order they appear.
    const std::vector<std::size_t>& Columns() const { return m_columns; }

    // `cells` is a row of the table, as many cells as its header has. A cell
    // is put in as it is: braces in it are text, not names.
    Text FillFor(const std::vector<Text>& cells) const;

  private:
    // m_literals[i] comes before m_columns[i]; the last literal ends the text.
    std::vector<Text> m_literals;
    std::vector<std::size_t> m_columns;
};

} // namespace httpsms::cli
