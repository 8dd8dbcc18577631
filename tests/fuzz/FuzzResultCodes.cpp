// The result-code table from arbitrary file bytes, and the lookup of the code
// of an arbitrary reply in it. Input: one byte giving the length of the
// reply, the file's bytes, then the reply's bytes.

#include "sending/CodePage.h"
#include "sending/ResultCodes.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/support/TempDirectory.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace httpsms::fuzz {
namespace {

// One folder for the whole run, removed when the process ends.
const std::filesystem::path& TableFolder() {
    static const TempDirectory folder("httpsms-fuzz");
    return folder.Path();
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

std::vector<std::string_view> LinesOf(const ResultCodes& codes) {
    std::vector<std::string_view> lines;
    for (std::size_t i = 0; i < codes.LineCount(); ++i) {
        lines.push_back(codes.Line(i));
    }
    return lines;
}

// The lines, each followed by exactly one line break (the longest one that
// stands there: CR LF before CR alone), give back the text before the first
// NUL; the last line's break may be missing, and no line starts at the end.
void CheckLines(const std::vector<std::string_view>& lines, std::string_view fileBytes) {
    const std::string_view kept = fileBytes.substr(0, fileBytes.find('\0'));
    std::size_t at = 0;
    for (const std::string_view line : lines) {
        FUZZ_CHECK(at < kept.size());
        FUZZ_CHECK(line.find_first_of("\r\n") == std::string_view::npos);
        FUZZ_CHECK(kept.substr(at, line.size()) == line);
        at += line.size();
        if (kept.substr(at, 2) == "\r\n") {
            at += 2;
        } else if (at < kept.size()) {
            FUZZ_CHECK(kept[at] == '\r' || kept[at] == '\n');
            ++at;
        }
    }
    FUZZ_CHECK(at == kept.size());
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
void CheckResultText(const ResultCodes& codes, const std::vector<std::string_view>& lines,
                     std::string_view code) {
    const Text result = codes.FindResultText(code);
    const bool fromSomeLine = std::any_of(lines.begin(), lines.end(), [&](std::string_view line) {
        const std::size_t equals = line.find('=');
        return equals != std::string_view::npos && line.substr(equals + 1) == result &&
               EqualsIgnoringUnicodeCase(line.substr(0, equals), code);
    });
    FUZZ_CHECK(result.empty() || fromSomeLine);
}

void CheckComparison(const std::vector<std::string_view>& lines, std::string_view code) {
    FUZZ_CHECK(EqualsIgnoringUnicodeCase(code, code));
    for (const std::string_view line : lines) {
        const std::string_view lineCode = line.substr(0, line.find('='));
        FUZZ_CHECK(EqualsIgnoringUnicodeCase(lineCode, code) ==
                   EqualsIgnoringUnicodeCase(code, lineCode));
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
    const std::vector<std::string_view> lines = LinesOf(codes);
    CheckLines(lines, fileBytes);
    const Text code = ExtractReplyCode(reply);
    CheckReplyCode(reply, code);
    CheckResultText(codes, lines, code);
    CheckResultText(codes, lines, reply);
    CheckComparison(lines, code);
    FUZZ_CHECK(DecodeCodePage950(fileBytes).size() <= fileBytes.size());
    return 0;
}
