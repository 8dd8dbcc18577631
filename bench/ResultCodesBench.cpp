// The result-code table: FindResultText beside a plain ASCII
// case-insensitive scan of the very same lines, and LoadResultCodes beside
// reading the same file into one string.

#include "bench/MicroBench.h"
#include "sending/ResultCodes.h"
#include "tests/support/TempDirectory.h"

#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace httpsms::bench {
namespace {

// 簡訊已送達
constexpr std::string_view kSentText = "\xc2\xb2\xb0\x54\xa4\x77\xb0\x65\xb9\x46";
constexpr long kLoadBytes = 10L * 1024 * 1024;

// Lines "E0=簡訊已送達", "E1=...", CR LF after each, until at least `least`
// lines and `leastBytes` bytes are written.
Text MakeTableFile(long least, long leastBytes, long& lines) {
    Text file;
    file.reserve(static_cast<std::size_t>(leastBytes) + 64);
    for (lines = 0; lines < least || static_cast<long>(file.size()) < leastBytes; ++lines) {
        file += 'E';
        file += std::to_string(lines);
        file += '=';
        file += kSentText;
        file += "\r\n";
    }
    return file;
}

// A table loaded from its file, its lines copied out once for the floor,
// and a code in the other letter case that only its last line answers, so
// that every lookup walks the whole table.
struct LoadedTable {
    explicit LoadedTable(long size) {
        long count = 0;
        WriteFileBytes(directory.Path() / "ErrCode.txt", MakeTableFile(size, 0, count));
        codes.LoadResultCodes(directory.Path());
        code = "e" + std::to_string(count - 1);
        lines.reserve(codes.LineCount());
        for (std::size_t i = 0; i < codes.LineCount(); ++i) {
            lines.emplace_back(codes.Line(i));
        }
    }
    TempDirectory directory;
    ResultCodes codes;
    std::vector<Text> lines;
    Text code;
};

const LoadedTable& TableOf(long size) {
    static std::map<long, std::unique_ptr<LoadedTable>> tables;
    std::unique_ptr<LoadedTable>& table = tables[size];
    if (!table) {
        table = std::make_unique<LoadedTable>(size);
    }
    return *table;
}

unsigned char FoldAscii(char byte) {
    const auto b = static_cast<unsigned char>(byte);
    return (b >= 'A' && b <= 'Z') ? static_cast<unsigned char>(b + ('a' - 'A')) : b;
}

bool EqualAsciiIgnoringCase(std::string_view left, std::string_view right) {
    if (left.size() != right.size()) {
        return false;
    }
    for (std::size_t i = 0; i < left.size(); ++i) {
        if (FoldAscii(left[i]) != FoldAscii(right[i])) {
            return false;
        }
    }
    return true;
}

// The floor: the same walk with only ASCII letters folded.
Text ScanAsciiIgnoringCase(const std::vector<Text>& lines, std::string_view code) {
    for (const Text& line : lines) {
        const std::size_t equals = line.find('=');
        if (equals != Text::npos &&
            EqualAsciiIgnoringCase(std::string_view(line).substr(0, equals), code)) {
            return line.substr(equals + 1);
        }
    }
    return {};
}

void FindResultText(benchmark::State& state) {
    const LoadedTable& table = TableOf(state.range(0));
    for (auto _ : state) {
        Text text = table.codes.FindResultText(table.code);
        benchmark::DoNotOptimize(text);
        if (text != kSentText) {
            FailRun(state, "FindResultText missed the last line");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void AsciiCaseScan(benchmark::State& state) {
    const LoadedTable& table = TableOf(state.range(0));
    for (auto _ : state) {
        Text text = ScanAsciiIgnoringCase(table.lines, table.code);
        benchmark::DoNotOptimize(text);
        if (text != kSentText) {
            FailRun(state, "the ASCII scan missed the last line");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

struct TableFile {
    TableFile() {
        const Text bytes = MakeTableFile(0, kLoadBytes, lines);
        size = bytes.size();
        WriteFileBytes(directory.Path() / "ErrCode.txt", bytes);
    }
    TempDirectory directory;
    std::size_t size = 0;
    long lines = 0;
};

const TableFile& LargeTableFile() {
    static const TableFile file;
    return file;
}

// The table is built and freed in every iteration; only building is timed.
void LoadResultCodes(benchmark::State& state) {
    const TableFile& file = LargeTableFile();
    std::optional<ResultCodes> codes;
    for (auto _ : state) {
        codes.emplace();
        codes->LoadResultCodes(file.directory.Path());
        benchmark::DoNotOptimize(codes->LineCount());
        state.PauseTiming();
        const bool whole = codes->LineCount() == static_cast<std::size_t>(file.lines);
        codes.reset();
        state.ResumeTiming();
        if (!whole) {
            FailRun(state, "LoadResultCodes gave the wrong number of lines");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long>(file.size));
}

// The floor: one read of the whole file into a string of its size.
void ReadFileIntoString(benchmark::State& state) {
    const TableFile& file = LargeTableFile();
    const std::string path = (file.directory.Path() / "ErrCode.txt").string();
    for (auto _ : state) {
        std::string bytes;
        std::FILE* in = std::fopen(path.c_str(), "rb");
        if (in != nullptr) {
            bytes.resize(file.size);
            bytes.resize(std::fread(bytes.data(), 1, bytes.size(), in));
            std::fclose(in);
        }
        benchmark::DoNotOptimize(bytes.data());
        state.PauseTiming();
        const bool whole = bytes.size() == file.size;
        bytes = std::string();
        state.ResumeTiming();
        if (!whole) {
            FailRun(state, "the file did not read whole");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long>(file.size));
}

} // namespace

BENCHMARK(FindResultText)->Arg(100)->Arg(10000)->Arg(100000);
BENCHMARK(AsciiCaseScan)->Arg(100)->Arg(10000)->Arg(100000);
BENCHMARK(LoadResultCodes)->Arg(kLoadBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadFileIntoString)->Arg(kLoadBytes)->Unit(benchmark::kMillisecond);

} // namespace httpsms::bench
