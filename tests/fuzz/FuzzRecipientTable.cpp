// A recipient table from arbitrary bytes, and a message filled from it.
// Input: one steering byte (bit 0: tab-separated; bits 1 and 2: --encoding
// big5 or utf-8), one byte giving the length of the message, the table's
// bytes, then the message's bytes.

#include "cli/ByteOrderMark.h"
#include "cli/MessageTemplate.h"
#include "cli/RecipientTable.h"
#include "cli/TableText.h"
#include "cli/UsageError.h"
#include "sending/CodePage.h"
#include "tests/fuzz/FuzzCheck.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

namespace httpsms::fuzz {
namespace {

using cli::RecipientTable;
using cli::TableFormat;

const cli::TextEncoding& Output() {
    static const cli::TextEncoding output("UTF-8");
    return output;
}

std::optional<RecipientTable> ReadOrRefuse(std::string_view bytes, const cli::TableSource& source) {
    try {
        return cli::ReadRecipientTable(bytes, source, Output());
    } catch (const cli::UsageError&) {
        return std::nullopt;
    }
}

// What the reader promises of every table it gives.
void CheckShape(const RecipientTable& table) {
    FUZZ_CHECK(!table.header.empty());
    bool anything = false;
    std::size_t line = 1;
    for (const cli::TableRow& row : table.rows) {
        FUZZ_CHECK(row.cells.size() == table.header.size());
        FUZZ_CHECK(row.line > line);
        line = row.line;
        anything = anything || !row.IsBlank();
    }
    FUZZ_CHECK(anything);
    for (std::size_t i = 0; i < table.header.size(); ++i) {
        const std::optional<std::size_t> found =
            cli::FindColumnNamed(table.header, table.header[i]);
        FUZZ_CHECK(found && (*found == i || table.header[i].empty()));
    }
}

std::string Quoted(const Text& cell) {
    std::string quoted = "\"";
    for (const char byte : cell) {
        quoted += byte == '"' ? "\"\"" : std::string(1, byte);
    }
    return quoted + "\"";
}

std::string Written(const std::vector<Text>& cells, char delimiter) {
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        line += (i == 0 ? "" : std::string(1, delimiter)) + Quoted(cells[i]);
    }
    return line + "\r\n";
}

// Written again with every cell quoted, in code page 950, the table reads
// back cell for cell.
void CheckRoundTrip(const RecipientTable& table, TableFormat format) {
    const char delimiter = cli::TableDelimiter(format);
    std::string text = Written(table.header, delimiter);
    for (const cli::TableRow& row : table.rows) {
        text += Written(row.cells, delimiter);
    }
    const std::optional<RecipientTable> again =
        ReadOrRefuse(text, {"again.csv", format, cli::TextEncoding("big5")});
    FUZZ_CHECK(again);
    FUZZ_CHECK(again->header == table.header);
    FUZZ_CHECK(again->rows.size() == table.rows.size());
    for (std::size_t i = 0; i < table.rows.size(); ++i) {
        FUZZ_CHECK(again->rows[i].cells == table.rows[i].cells);
    }
}

void CheckFilling(const RecipientTable& table, std::string_view message) {
    std::optional<cli::MessageTemplate> filling;
    try {
        filling.emplace(message, table.header, "--message", Output());
    } catch (const cli::UsageError&) {
        return;
    }
    const Text literal = filling->FillFor(std::vector<Text>(table.header.size()));
    FUZZ_CHECK(literal.size() <= message.size());
    for (const cli::TableRow& row : table.rows) {
        std::size_t size = literal.size();
        for (const std::size_t column : filling->Columns()) {
            size += row.cells[column].size();
        }
        const Text text = filling->FillFor(row.cells);
        FUZZ_CHECK(text.size() == size);
        FUZZ_CHECK(!filling->SameForEveryRow() || text == literal);
    }
}

// The strict decoders agree with the converter's own UTF-8 and UTF-16, and
// the check of what looks like UTF-8 with the decoder.
void CheckDecoders(std::string_view bytes) {
    std::u16string mine;
    std::u16string theirs;
    const bool utf8 = cli::DecodeUtf8(bytes, mine);
    FUZZ_CHECK(utf8 == DecodeCharacterSet("UTF-8", bytes, theirs));
    FUZZ_CHECK(!utf8 || mine == theirs);
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char byte) {
        return static_cast<unsigned char>(byte) < 0x80;
    });
    FUZZ_CHECK(cli::LooksLikeUtf8(bytes) == (utf8 && !ascii));
    const bool utf16 = cli::DecodeUtf16(bytes, false, mine);
    FUZZ_CHECK(utf16 == DecodeCharacterSet("UTF-16LE", bytes, theirs));
    FUZZ_CHECK(!utf16 || mine == theirs);
}

} // namespace
} // namespace httpsms::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace httpsms;
    using namespace httpsms::fuzz;
    FuzzInput input(data, size);
    const std::uint8_t steering = input.TakeByte();
    const std::string_view message = input.TakeBack(input.TakeByte());
    const std::string_view bytes = input.Rest();

    CheckDecoders(bytes);
    cli::TableSource source{"people.csv", (steering & 1) != 0 ? TableFormat::Tsv : TableFormat::Csv,
                            std::nullopt};
    if ((steering & 6) != 0) {
        source.named.emplace((steering & 2) != 0 ? "big5" : "utf-8");
    }
    const std::optional<cli::RecipientTable> table = ReadOrRefuse(bytes, source);
    if (table) {
        CheckShape(*table);
        CheckRoundTrip(*table, source.format);
        CheckFilling(*table, message);
    }
    return 0;
}
