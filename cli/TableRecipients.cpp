#include "cli/TableRecipients.h"

#include "cli/CommandInputs.h"
#include "cli/InputFiles.h"
#include "cli/MessageTemplate.h"
#include "cli/SmsParts.h"
#include "cli/UsageError.h"
#include "sending/CodePage.h"

#include <optional>
#include <utility>

namespace httpsms::cli {
namespace {

RecipientTable ReadTable(const SendOptions& options, const TextEncoding& encoding,
                         const TextEncoding& output) {
    const std::string& file = *options.table;
    TableSource source;
    source.name = InputFileName(file);
    source.format = ChooseTableFormat(file == "-" ? std::string() : file, options.tableFormat);
    if (options.encoding) {
        source.named = encoding;
    }
    return ReadRecipientTable(ReadInputFile(file), source, output);
}

std::size_t NumberColumn(const SendOptions& options, const RecipientTable& table,
                         const TextEncoding& encoding, const TextEncoding& output) {
    if (!options.numberColumn) {
        return 0;
    }
    const Text name = encoding.ToCodePage950(*options.numberColumn, {"--number-column"});
    return FindTableColumn(table.header, name, "--number-column", output);
}

// A recipient outside the table has no cells to fill the message from.
void RefuseLinesOutsideTheTable(const std::vector<Recipient>& recipients,
                                const std::string& messagePlace) {
    for (const Recipient& recipient : recipients) {
        if (!TrimLowBytes(recipient.line).empty()) {
            throw UsageError(messagePlace + " names columns of --table, but recipient " +
                             recipient.place +
                             " has no row to fill them from; give every recipient in the table");
        }
    }
}

// The text a row's recipient gets; a row whose number is blank is skipped by
// the run, as a blank line is, and gets none (an empty one).
Text FillRow(const TableRow& row, const MessageTemplate& message, const TableSummary& summary) {
    if (TrimLowBytes(row.cells[summary.numberColumn]).empty()) {
        return Text();
    }
    Text text = WithCrLf(message.FillFor(row.cells));
    if (text.empty()) {
        throw UsageError(summary.source + ", row " + std::to_string(row.line) +
                         ": the message comes out empty for this row; its cells " +
                         "named in the message are empty");
    }
    return text;
}

void NoteIfLongest(const Text& text, std::size_t line, TableSummary& summary,
                   std::size_t& longestSize) {
    const std::size_t parts = CountSmsParts(DecodeCodePage950(text)).parts;
    if (parts > summary.longestParts ||
        (parts == summary.longestParts && text.size() > longestSize)) {
        summary.longestParts = parts;
        summary.longestLine = line;
        longestSize = text.size();
    }
}

// A line for each row, with the row's own text when the message names columns.
void AddRows(RecipientTable& table, const MessageTemplate& message, TableSummary& summary,
             std::vector<Recipient>& recipients) {
    const bool eachRow = !message.SameForEveryRow();
    std::size_t longestSize = 0;
    for (TableRow& row : table.rows) {
        std::optional<Text> text;
        if (eachRow) {
            text = FillRow(row, message, summary);
            if (!text->empty()) {
                NoteIfLongest(*text, recipients.size(), summary, longestSize);
            }
        }
        recipients.push_back({std::move(row.cells[summary.numberColumn]),
                              summary.source + ", row " + std::to_string(row.line),
                              {RecipientSource::Kind::TableRow, row.line},
                              std::move(text)});
    }
}

} // namespace

TableSummary AddTableRecipients(const SendOptions& options, const TextEncoding& encoding,
                                const std::string& messagePlace, std::vector<Recipient>& recipients,
                                FieldValues& values) {
    const TextEncoding output(TextEncoding::LocaleCodeset());
    RecipientTable table = ReadTable(options, encoding, output);
    TableSummary summary;
    summary.source = InputFileName(*options.table);
    summary.numberColumn = NumberColumn(options, table, encoding, output);
    summary.rows = table.rows.size();
    const MessageTemplate message(values.message, table.header, messagePlace, output);
    summary.messageColumns = message.Columns();
    if (message.SameForEveryRow()) {
        values.message = message.FillFor(table.header);
    } else {
        RefuseLinesOutsideTheTable(recipients, messagePlace);
        // Blank, so passed by the run: an empty text of their own, as a
        // blank row's.
        for (Recipient& recipient : recipients) {
            recipient.message = Text();
        }
    }
    AddRows(table, message, summary, recipients);
    summary.encoding = std::move(table.encoding);
    summary.header = std::move(table.header);
    return summary;
}

} // namespace httpsms::cli
