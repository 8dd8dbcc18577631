#pragma once
// The status line and header block of one reply, as the reader found them.

#include "sending/Text.h"

#include <optional>
#include <string_view>
#include <vector>

namespace httpsms {

struct HeaderField {
    Text name;
    Text value; // trimmed of blanks, folded lines joined with one blank
};

struct ReplyHead {
    Text statusLine; // without its line end
    // Empty when the status line holds no decimal code after its first blank.
    std::optional<int> statusCode;
    std::vector<HeaderField> fields;
    // The peer closed before the empty line that ends the head.
    bool closedInHead = false;
    // The peer closed before the status line's line end: its code may be
    // the start of another ("HTTP/1.1 20" of a 200).
    bool statusLineCut = false;

    // The first field of that name (compared without regard to ASCII case);
    // empty when there is none.
    Text Value(std::string_view name) const;
    std::vector<Text> Values(std::string_view name) const;
    bool Has(std::string_view name) const;
    // 1xx replies other than 101 only announce that the final reply follows.
    bool IsInterim() const;
};

} // namespace httpsms
