#pragma once
// The bytes of a recipient table as code page 950: in the encoding its
// byte-order mark names, or else --encoding (UTF-16 without a mark being
// little-endian, as for every file), or else UTF-8 when the bytes are valid
// UTF-8 and code page 950 when they are not. Refusals name the row and
// column of the first fault, so the splitting rules come along.

#include "cli/RecipientTable.h"
#include "sending/Text.h"

#include <string>
#include <string_view>

namespace httpsms::cli {

char TableDelimiter(TableFormat format);

struct DecodedTable {
    Text text; // code page 950, without the byte-order mark
    TableEncoding encoding;
};

// Throws UsageError for bytes not valid in the encoding taken, naming
// the row and column and the encoding, and for a character code page 950
// cannot represent, naming the row and column and the character as U+XXXX.
DecodedTable DecodeTableBytes(std::string_view bytes, const TableSource& source,
                              const TextEncoding& output);

} // namespace httpsms::cli
