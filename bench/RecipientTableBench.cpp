// A recipient table read, each row's text filled from three of its columns,
// turned into UTF-16 and counted in SMS parts, as a check before a send does
// it: from UTF-8 (what "CSV UTF-8" saves) and from code page 950 (what "CSV"
// saves on a Traditional Chinese Windows). Beside it, the same numbers as a
// plain list, split into trimmed lines with one text counted once, as a
// check of a list does today.

#include "bench/MicroBench.h"
#include "cli/MessageTemplate.h"
#include "cli/RecipientTable.h"
#include "cli/SmsParts.h"
#include "sending/CodePage.h"
#include "sending/Text.h"

#include <string>
#include <string_view>

namespace httpsms::bench {
namespace {

using cli::TableFormat;

// 王小明, 台北市.
constexpr std::string_view kPersonUtf8 = "\xE7\x8E\x8B\xE5\xB0\x8F\xE6\x98\x8E";
constexpr std::string_view kCityUtf8 = "\xE5\x8F\xB0\xE5\x8C\x97\xE5\xB8\x82";
constexpr std::string_view kPerson = "\xA4\xFD\xA4\x70\xA9\xFA";
constexpr std::string_view kCity = "\xA5\x78\xA5\x5F\xA5\xAB";
// "{name} 您好，您在{city}的訂單 {amount} 元已出貨": 24 characters and the
// cells, one UCS-2 part for every row.
const Text kMessage = "{name}\x20\xB1\x7A\xA6\x6E\xA1\x41\xB1\x7A\xA6\x62{city}"
                      "\xAA\xBA\xAD\x71\xB3\xE6\x20{amount}\x20\xA4\xB8\xA4\x77\xA5\x58\xB3\x66";

// "number,name,city,amount" and `rows` rows of a mobile number, a name, a
// city whose cell is quoted as a spreadsheet quotes one with a comma, and an
// amount.
std::string TableOf(long rows, bool utf8) {
    std::string table = "number,name,city,amount\r\n";
    table.reserve(static_cast<std::size_t>(rows) * 48);
    for (long row = 0; row < rows; ++row) {
        table += MobileNumberOf(row);
        table += ',';
        table += utf8 ? kPersonUtf8 : kPerson;
        table += std::to_string(row % 100);
        table += ",\"";
        table += utf8 ? kCityUtf8 : kCity;
        table += ", 1\",";
        table += std::to_string(row % 5000);
        table += "\r\n";
    }
    return table;
}

void ReadFillAndCount(benchmark::State& state, bool utf8) {
    const long rows = state.range(0);
    const std::string bytes = TableOf(rows, utf8);
    const cli::TextEncoding output("UTF-8");
    const cli::TableSource source{"people.csv", TableFormat::Csv, std::nullopt};
    for (auto _ : state) {
        const cli::RecipientTable table = cli::ReadRecipientTable(bytes, source, output);
        const cli::MessageTemplate message(kMessage, table.header, "--message", output);
        std::size_t parts = 0;
        for (const cli::TableRow& row : table.rows) {
            if (!row.IsBlank()) {
                parts += cli::CountSmsParts(DecodeCodePage950(message.FillFor(row.cells))).parts;
            }
        }
        benchmark::DoNotOptimize(parts);
        if (parts != static_cast<std::size_t>(rows) || table.rows.size() != parts) {
            FailRun(state, "the table's texts were not one part for each row");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * rows);
    state.SetBytesProcessed(state.iterations() * static_cast<long>(bytes.size()));
}

void ReadFillAndCountUtf8Table(benchmark::State& state) {
    ReadFillAndCount(state, true);
}

void ReadFillAndCountBig5Table(benchmark::State& state) {
    ReadFillAndCount(state, false);
}

void CountPlainList(benchmark::State& state) {
    const long rows = state.range(0);
    std::string list;
    for (long row = 0; row < rows; ++row) {
        list += MobileNumberOf(row) + "\r\n";
    }
    const Text text = "\xA4\xFD\x20\xB1\x7A\xA6\x6E"; // 王 您好
    for (auto _ : state) {
        std::size_t numbers = 0;
        for (const Text& line : SplitLines(list)) {
            numbers += TrimLowBytes(line).empty() ? 0U : 1U;
        }
        const std::size_t parts = numbers * cli::CountSmsParts(DecodeCodePage950(text)).parts;
        benchmark::DoNotOptimize(parts);
        if (parts != static_cast<std::size_t>(rows)) {
            FailRun(state, "the list's lines were not one part each");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

} // namespace

BENCHMARK(ReadFillAndCountUtf8Table)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadFillAndCountBig5Table)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(CountPlainList)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace httpsms::bench
