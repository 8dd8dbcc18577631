/*
 * Converts a field's text to code page 950 bytes, or throws a message built in UTF-16 and encoded
 * the same way, so that failures too carry code page 950 text.
 */
#include "frontend/FieldEncoding.h"

#include "sending/CodePage.h"

#include <cstdio>
#include <string>

namespace httpsms {

namespace {

// Pads to at least four hexadecimal digits: 0x41 gives "U+0041", 0x1F600 gives "U+1F600".
std::u16string CodePointName(char32_t character) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(character));
    const std::string ascii(name);
    return std::u16string(ascii.begin(), ascii.end());
}

} // namespace

Text EncodeField(std::u16string_view text, std::u16string_view fieldName, bool secret) {
    EncodeCodePage950Result encoded = EncodeCodePage950(text);
    if (!encoded.unrepresentable) {
        return std::move(encoded.bytes);
    }
    std::u16string message =
        u"「" + std::u16string(fieldName) + u"」含有碼頁 950 (Big5) 無法表示的字元";
    if (!secret) {
        message += u' ' + CodePointName(*encoded.unrepresentable);
    }
    throw Failure::Input(EncodeCodePage950(message).bytes);
}

} // namespace httpsms
