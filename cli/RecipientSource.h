#pragma once
// Where a recipient line came from, as the report names it.

#include <cstddef>
#include <string>

namespace httpsms::cli {

struct RecipientSource {
    enum class Kind {
        Argument,   // the n-th NUMBER argument
        ToFileLine, // line n of -t FILE
        TableRow,   // row n of --table FILE, the header being row 1
    };
    Kind kind = Kind::Argument;
    std::size_t number = 0;
};

// "argument 2", "-t line 7", "table row 3".
std::string DescribeSource(const RecipientSource& source);

} // namespace httpsms::cli
