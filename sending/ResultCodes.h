#pragma once
// The result-code table from "ErrCode.txt" and the lookup of a reply's code.

#include "sending/Text.h"

#include <filesystem>
#include <string_view>
#include <vector>

namespace httpsms {

class ResultCodes {
public:
    // Holds the single line "Memo1", which is no entry, until loaded.
    ResultCodes();

    // Replaces the lines with those of "ErrCode.txt" in `workingDirectory`
    // (read whole, cut at the first NUL, split at CR LF / CR / LF).
    // Fails with "Cannot open file ErrCode.txt"; the lines are then unchanged.
    void LoadResultCodes(const std::filesystem::path& workingDirectory);

    // The text after the first "=" of the first line whose part before it
    // equals `replyCode` ignoring case; empty when none does. Searched afresh
    // at every call.
    Text FindResultText(std::string_view replyCode) const;

    const std::vector<Text>& Lines() const { return m_lines; }

private:
    std::vector<Text> m_lines;
};

// The part before the first ":" trimmed of bytes 0x20 and below, or, without
// a ":", the whole reply text untouched.
Text ExtractReplyCode(std::string_view replyText);

} // namespace httpsms
