#include "cli/RecipientTable.h"

#include "cli/DelimitedText.h"
#include "cli/TableText.h"
#include "cli/UsageError.h"
#include "sending/AsciiCase.h"
#include "sending/CodePage.h"

#include <algorithm>
#include <charconv>

namespace httpsms::cli {
namespace {

// Enough to recognise the table by; a header of hundreds of columns is not
// spelt out in full.
constexpr std::size_t kColumnsListed = 12;

[[noreturn]] void RefuseFault(const DelimitedSplit& split, const TableSource& source,
                              const TextEncoding& output) {
    const DelimitedFaultPlace& fault = *split.fault;
    static const std::vector<Text> kNoHeader;
    const std::vector<Text>& header = fault.record > 0 ? split.records[0].cells : kNoHeader;
    const std::string place =
        TablePlace(source.name, split.records[fault.record].line, fault.cell, header, output);
    if (fault.fault == DelimitedFault::UnclosedQuote) {
        throw UsageError(place + ": the quote that opens this cell is never closed");
    }
    throw UsageError(place + ": text after the quote that closes this cell (a quote inside a "
                             "quoted cell is written twice: \"\")");
}

void RefuseTwoOfOneName(const std::vector<Text>& header, const TableSource& source,
                        const TextEncoding& output) {
    for (std::size_t i = 0; i < header.size(); ++i) {
        for (std::size_t j = i + 1; j < header.size() && !header[i].empty(); ++j) {
            if (EqualsIgnoringUnicodeCase(header[i], header[j])) {
                throw UsageError(source.name + ", row 1: columns " + std::to_string(i + 1) +
                                 " and " + std::to_string(j + 1) + " are both named " +
                                 QuoteColumnName(header[i], output) +
                                 " (letter case ignored); each column needs a name of its own");
            }
        }
    }
}

bool IsBlankCell(const Text& cell) {
    return TrimLowBytes(cell).empty();
}

void CheckHeader(const std::vector<DelimitedRecord>& records, const TableSource& source,
                 const TextEncoding& output) {
    const auto blank = [](const DelimitedRecord& record) {
        return std::all_of(record.cells.begin(), record.cells.end(), IsBlankCell);
    };
    if (std::all_of(records.begin(), records.end(), blank)) {
        throw UsageError(source.name + ": the table is empty; its first row names the columns "
                                       "and each row under it is one recipient");
    }
    if (blank(records[0])) {
        throw UsageError(source.name + ", row 1: the header row is blank; the first row of "
                                       "the table names its columns");
    }
    RefuseTwoOfOneName(records[0].cells, source, output);
}

TableRow RowOf(DelimitedRecord& record, std::size_t columns, const TableSource& source) {
    if (record.cells.size() > columns) {
        throw UsageError(source.name + ", row " + std::to_string(record.line) + ": " +
                         std::to_string(record.cells.size()) + " cells, but the header names " +
                         std::to_string(columns) + (columns == 1 ? " column" : " columns"));
    }
    record.cells.resize(columns);
    return {record.line, std::move(record.cells)};
}

std::optional<std::size_t> ParseIndex(std::string_view digits) {
    std::size_t index = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return index;
}

} // namespace

TableFormat ChooseTableFormat(std::string_view fileName,
                              const std::optional<std::string>& formatOption) {
    if (formatOption) {
        const Text format = ToLowerAscii(*formatOption);
        if (format == "csv" || format == "tsv") {
            return format == "tsv" ? TableFormat::Tsv : TableFormat::Csv;
        }
        throw UsageError("--table-format: \"" + *formatOption +
                         "\" is no table format (csv or tsv)");
    }
    return ToLowerAscii(fileName).ends_with(".tsv") ? TableFormat::Tsv : TableFormat::Csv;
}

std::string DescribeTableEncoding(const TableEncoding& encoding) {
    switch (encoding.reason) {
    case TableEncodingReason::ByteOrderMark:
        return encoding.name + ", by its byte-order mark";
    case TableEncodingReason::Named:
        return encoding.name + ", as --encoding says";
    case TableEncodingReason::ValidUtf8:
        return encoding.name + ": no byte-order mark or --encoding, and its bytes are valid UTF-8";
    case TableEncodingReason::NotUtf8:
        break;
    }
    return encoding.name + ": no byte-order mark or --encoding, and its bytes are not valid UTF-8";
}

bool TableRow::IsBlank() const {
    return std::all_of(cells.begin(), cells.end(), IsBlankCell);
}

RecipientTable ReadRecipientTable(std::string_view bytes, const TableSource& source,
                                  const TextEncoding& output) {
    DecodedTable decoded = DecodeTableBytes(bytes, source, output);
    DelimitedSplit split = SplitDelimited(decoded.text, TableDelimiter(source.format));
    if (split.fault) {
        RefuseFault(split, source, output);
    }
    CheckHeader(split.records, source, output);
    RecipientTable table;
    table.encoding = std::move(decoded.encoding);
    table.header = std::move(split.records[0].cells);
    table.rows.reserve(split.records.size() - 1);
    for (std::size_t i = 1; i < split.records.size(); ++i) {
        table.rows.push_back(RowOf(split.records[i], table.header.size(), source));
    }
    if (std::all_of(table.rows.begin(), table.rows.end(),
                    [](const TableRow& row) { return row.IsBlank(); })) {
        throw UsageError(source.name + ": no row under the header holds anything; each row "
                                       "under it is one recipient");
    }
    return table;
}

std::optional<std::size_t> FindColumnNamed(const std::vector<Text>& header, std::string_view name) {
    for (std::size_t i = 0; i < header.size(); ++i) {
        if (EqualsIgnoringUnicodeCase(header[i], name)) {
            return i;
        }
    }
    return std::nullopt;
}

std::size_t FindTableColumn(const std::vector<Text>& header, std::string_view name,
                            std::string_view option, const TextEncoding& output) {
    if (const std::optional<std::size_t> named = FindColumnNamed(header, name)) {
        return *named;
    }
    const std::string given = std::string(option) + " " + QuoteColumnName(name, output);
    if (const std::optional<std::size_t> index = ParseIndex(name)) {
        if (*index >= 1 && *index <= header.size()) {
            return *index - 1;
        }
        throw UsageError(given + ": the table has " + std::to_string(header.size()) +
                         (header.size() == 1 ? " column" : " columns") +
                         ", counted from 1: " + ListColumns(header, output));
    }
    throw UsageError(given + ": the table has no such column; its columns are " +
                     ListColumns(header, output));
}

std::string QuoteColumnName(std::string_view name, const TextEncoding& output) {
    return "\"" + output.FromCodePage950(name) + "\"";
}

std::string ListColumns(const std::vector<Text>& header, const TextEncoding& output) {
    std::string list;
    for (std::size_t i = 0; i < header.size() && i < kColumnsListed; ++i) {
        list += (i == 0 ? "" : ", ") + QuoteColumnName(header[i], output);
    }
    if (header.size() > kColumnsListed) {
        list += ", ... (" + std::to_string(header.size()) + " in all)";
    }
    return list;
}

std::string TablePlace(const std::string& source, std::size_t line, std::size_t cell,
                       const std::vector<Text>& header, const TextEncoding& output) {
    std::string place = source + ", row " + std::to_string(line) + ", column ";
    if (cell < header.size() && !header[cell].empty()) {
        return place + QuoteColumnName(header[cell], output);
    }
    return place + std::to_string(cell + 1);
}

} // namespace httpsms::cli
