#pragma once
// The recipients of --table and the text each of them is sent: a row is one
// recipient line after the NUMBER arguments and the -t lines, and a message
// that names columns is filled from that row.

#include "cli/CommandFields.h"
#include "cli/RecipientTable.h"
#include "cli/SendOptions.h"
#include "cli/TextEncoding.h"
#include "sending/FixedFields.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace httpsms::cli {

// What --check says of the table.
struct TableSummary {
    std::string source; // "people.csv", "standard input"
    TableEncoding encoding;
    std::vector<Text> header;
    std::size_t numberColumn = 0;
    std::size_t rows = 0; // under the header, blank ones too
    // The columns the message names, in its order; none when every row
    // gets the same text.
    std::vector<std::size_t> messageColumns;
    // Of the texts that differ: the recipient line whose text takes the
    // most SMS parts (of those, the most bytes; the first of those), and
    // how many.
    std::size_t longestLine = 0;
    std::size_t longestParts = 0;
};

// Appends a line for each row of --table to the recipients gathered so
// far: the number's cell as it is, so that the rules of every recipient line
// apply to it. Turns `values.message` from the message as given into the
// text it stands for and, when the message names columns, gives every
// recipient a text of its own. Throws UsageError before anything is sent: a
// table that cannot be read, a number column or a named column the table
// lacks, a message naming columns for a recipient given outside the table, a
// row whose number is given and whose text comes out empty.
TableSummary AddTableRecipients(const SendOptions& options, const TextEncoding& encoding,
                                const std::string& messagePlace, std::vector<Recipient>& recipients,
                                FieldValues& values);

} // namespace httpsms::cli
