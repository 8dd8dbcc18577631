#pragma once
// Records and cells of comma- or tab-separated text, by the rules of
// RFC 4180: a cell that starts with a quote runs to the next lone quote, a
// doubled quote inside it stands for one, and delimiters and line breaks
// inside it belong to the cell. A record ends at CR LF, at an LF, or at a CR
// not followed by LF, as recipient lines do; a line break at the very end
// opens no further record. Works on code page 950 bytes: the quote, the
// delimiters, CR and LF never occur as the trail byte of a double-byte
// character.

#include "sending/Text.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace httpsms::cli {

struct DelimitedRecord {
    std::size_t line = 0; // the physical line it starts on, from 1
    std::vector<Text> cells;
};

enum class DelimitedFault {
    UnclosedQuote,         // a quoted cell runs to the end of the text
    TextAfterClosingQuote, // `"ab"c`: was the quote meant to be doubled?
};

struct DelimitedFaultPlace {
    DelimitedFault fault{};
    std::size_t record = 0; // index into `records`
    std::size_t cell = 0;   // index into that record's cells
};

struct DelimitedSplit {
    std::vector<DelimitedRecord> records;
    // The first fault; the split still goes on to the end, taking the text
    // after a closing quote into its cell, so the records are always whole.
    std::optional<DelimitedFaultPlace> fault;
    // Where a byte after the end would go: the record (possibly one past the
    // last, after a final line break) and the cell, with that record's line.
    std::size_t endRecord = 0;
    std::size_t endCell = 0;
    std::size_t endLine = 1;
};

DelimitedSplit SplitDelimited(std::string_view text, char delimiter);

} // namespace httpsms::cli
