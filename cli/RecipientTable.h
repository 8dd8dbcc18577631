#pragma once
// A recipient table: a header row naming the columns, then one row for each
// recipient, comma- or tab-separated, read from the bytes of a file into
// code page 950 cells.

#include "cli/TextEncoding.h"
#include "sending/Text.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace httpsms::cli {

// Both are read by the same quoting rules (a tab inside a quoted cell is
// part of it), as spreadsheets write their tab-separated text.
enum class TableFormat { Csv, Tsv };

// TSV when `formatOption` says "tsv" or, without it, when the file's name
// ends in ".tsv" (letter case ignored); CSV otherwise. Throws UsageError
// for a format that is neither.
TableFormat ChooseTableFormat(std::string_view fileName,
                              const std::optional<std::string>& formatOption);

struct TableSource {
    std::string name; // as refusals name it: "people.csv", "standard input"
    TableFormat format = TableFormat::Csv;
    // --encoding when given; a byte-order mark still decides over it.
    std::optional<TextEncoding> named;
};

enum class TableEncodingReason {
    ByteOrderMark,
    Named,     // --encoding
    ValidUtf8, // neither, and the bytes are valid UTF-8
    NotUtf8,   // neither, and they are not: code page 950
};

struct TableEncoding {
    std::string name; // "UTF-8", "UTF-16LE", "UTF-16BE", "code page 950 (Big5)" or --encoding's
    TableEncodingReason reason{};
};

// For --check: the encoding and why it was taken.
std::string DescribeTableEncoding(const TableEncoding& encoding);

struct TableRow {
    std::size_t line = 0;    // where the row starts in the file, the header being line 1
    std::vector<Text> cells; // as many as the header has: a short row is padded with empty cells

    // Every cell empty or only bytes that trimming removes, as a line of
    // ",,," that a spreadsheet writes for an empty row. Kept in the table
    // for the caller to skip, as it skips blank recipient lines.
    bool IsBlank() const;
};

struct RecipientTable {
    std::vector<Text> header; // no two names equal, letter case ignored (empty names aside)
    std::vector<TableRow> rows;
    TableEncoding encoding;
};

// Throws UsageError, naming the place in `source` and rendering names from
// the table with `output`: an empty table, a blank header row, two columns
// of one name, a row with more cells than the header, a quote never closed
// or followed by text, no row under the header that holds anything, bytes
// not valid in the encoding taken, a character code page 950 cannot hold.
RecipientTable ReadRecipientTable(std::string_view bytes, const TableSource& source,
                                  const TextEncoding& output);

// The column `name` (code page 950) names: a header's text, letter case
// ignored as EqualsIgnoringUnicodeCase ignores it, or else a 1-based index.
// A header that reads like an index wins over the index. Throws UsageError
// naming `option` ("--number-column") and `name` when there is no such column.
std::size_t FindTableColumn(const std::vector<Text>& header, std::string_view name,
                            std::string_view option, const TextEncoding& output);

// The index of the column named `name`, letter case ignored, or nullopt.
std::optional<std::size_t> FindColumnNamed(const std::vector<Text>& header, std::string_view name);

// `"name"` for a header's text in a refusal, in the output's codeset.
std::string QuoteColumnName(std::string_view name, const TextEncoding& output);

// `"a", "b", "c"`: the header for a refusal that names what there is.
std::string ListColumns(const std::vector<Text>& header, const TextEncoding& output);

// "people.csv, row 5, column \"name\"" (or "column 3" in the header row
// and for a column without a name): `cell` is 0-based, `header` may be
// empty when it is not known yet.
std::string TablePlace(const std::string& source, std::size_t line, std::size_t cell,
                       const std::vector<Text>& header, const TextEncoding& output);

} // namespace httpsms::cli
