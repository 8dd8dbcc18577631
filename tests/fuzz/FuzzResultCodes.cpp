// The result-code table from arbitrary file bytes, and the lookup of the code
// of an arbitrary reply in it. Input: one byte giving the length of the
// reply, the file's bytes, then the reply's bytes.

#include "sending/CodePage.h"
#include "sending/ResultCodes.h"
#include "tests/fuzz/FuzzCheck.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace httpsms::fuzz {
namespace {

// One folder for the whole run, removed when the process ends.
const std::filesystem::path& TableFolder() {
    static const std::filesystem::path folder = [] {
        std::string pattern = std::filesystem::temp_directory_path() / "httpsms-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        return std::filesystem::path(pattern);
    }();
    static const struct Remover {
        ~Remover() {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    } remover;
    return folder;
}

ResultCodes LoadTable(std::string_view fileBytes) {
    {
        std::ofstream file(TableFolder() / "ErrCode.txt", std::ios::binary | std::ios::trunc);
        file.write(fileBytes.data(), static_cast<std::streamsize>(fileBytes.size()));
        FUZZ_CHECK(file.good());
    }
    ResultCodes codes;
    codes.LoadResultCodes(TableFolder());
    return codes;
}

void CheckLines(const ResultCodes& codes, std::string_view fileBytes) {
    const std::string_view beforeNul = fileBytes.substr(0, fileBytes.find('\0'));
    for (const Text& line : codes.Lines()) {
        FUZZ_CHECK(line.find_first_of(std::string_view("\r\n\0", 3)) == Text::npos);
        FUZZ_CHECK(beforeNul.find(line) != std::string_view::npos);
    }
    FUZZ_CHECK(codes.Lines().size() <= beforeNul.size());
}

void CheckReplyCode(std::string_view reply, const Text& code) {
    const std::size_t colon = reply.find(':');
    if (colon == std::string_view::npos) {
        FUZZ_CHECK(code == reply);
        return;
    }
    FUZZ_CHECK(reply.substr(0, colon).find(code) != std::string_view::npos);
    FUZZ_CHECK(code.empty() || (!IsLowByte(code.front()) && !IsLowByte(code.back())));
}

// A found text is what follows the first "=" of a line whose code matches.
void CheckResultText(const ResultCodes& codes, std::string_view code) {
    const Text result = codes.FindResultText(code);
    const bool fromSomeLine =
        std::any_of(codes.Lines().begin(), codes.Lines().end(), [&](const Text& line) {
            const std::size_t equals = line.find('=');
            return equals != Text::npos && line.compare(equals + 1, Text::npos, result) == 0 &&
                   EqualIgnoringCase(std::string_view(line).substr(0, equals), code);
        });
    FUZZ_CHECK(result.empty() || fromSomeLine);
}

void CheckComparison(const ResultCodes& codes, std::string_view code) {
    FUZZ_CHECK(EqualIgnoringCase(code, code));
    for (const Text& line : codes.Lines()) {
        const std::string_view lineCode = std::string_view(line).substr(0, line.find('='));
        FUZZ_CHECK(EqualIgnoringCase(lineCode, code) == EqualIgnoringCase(code, lineCode));
    }
}

} // namespace
} // namespace httpsms::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace httpsms;
    using namespace httpsms::fuzz;
    FuzzInput input(data, size);
    const std::size_t replyLength = input.TakeByte();
    const std::string_view reply = input.TakeBack(replyLength);
    const std::string_view fileBytes = input.Rest();

    const ResultCodes codes = LoadTable(fileBytes);
    CheckLines(codes, fileBytes);
    const Text code = ExtractReplyCode(reply);
    CheckReplyCode(reply, code);
    CheckResultText(codes, code);
    CheckResultText(codes, reply);
    CheckComparison(codes, code);
    FUZZ_CHECK(DecodeCodePage950(fileBytes).size() <= fileBytes.size());
    return 0;
}
