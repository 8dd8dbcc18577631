#pragma once
// The result-code table from "ErrCode.txt" and the lookup of a reply's code.

#include "sending/Failure.h"
#include "sending/LineSpans.h"
#include "sending/Text.h"

#include <cstddef>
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
    // Fails with "Text exceeds memo capacity" when memory runs out; the
    // table then has no lines.
    void LoadResultCodes(const std::filesystem::path& workingDirectory);

    // The text after the first "=" of the first line whose part before it
    // equals `replyCode` ignoring case; empty when none does. Searched afresh
    // at every call.
    Text FindResultText(std::string_view replyCode) const;

    std::size_t LineCount() const { return m_lines.size(); }
    // Valid until the next load; fails with std::out_of_range past the end.
    std::string_view Line(std::size_t index) const;

  private:
    void DropLines();

    // One text and spans into it rather than a string a line: a table of
    // many short lines then loads in two allocations.
    Text m_text;
    std::vector<LineSpan> m_lines;
};

// Whether `replyCode` is `code`, a row's or one a front end was told means
// "sent": equal ignoring case, by Unicode's folding of the code page 950
// text, every byte else as it is.
bool IsReplyCode(std::string_view code, std::string_view replyCode);

// The part before the first ":" trimmed of bytes 0x20 and below, or, without
// a ":", the whole reply text untouched.
Text ExtractReplyCode(std::string_view replyText);

} // namespace httpsms
