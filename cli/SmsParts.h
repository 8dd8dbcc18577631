#pragma once
// How many SMS a message takes on the air: in the GSM 7-bit default
// alphabet when every character is in it (160 septets, 153 a part when
// split, the extension characters taking two), in UCS-2 otherwise (70 UTF-16
// units, 67 a part when split). A character never straddles two parts.

#include <cstddef>
#include <string_view>

namespace httpsms::cli {

struct SmsParts {
    bool gsm7 = true;
    std::size_t units = 0; // septets or UTF-16 units
    std::size_t parts = 0;
    std::size_t singleLimit = 160; // what one part holds unsplit
};

SmsParts CountSmsParts(std::u16string_view message);

} // namespace httpsms::cli
