/*
 * Finds or masks control bytes in a text; TAB counts when looking for them but is spared when
 * masking.
 */
#include "sending/Bytes.h"

#include <algorithm>

namespace httpsms {

bool HoldsControlByte(std::string_view text) {
    return std::any_of(text.begin(), text.end(), IsControlByte);
}

Text MaskControlBytes(std::string_view peerText) {
    Text shown(peerText);
    for (char& byte : shown) {
        if (IsControlByte(byte) && byte != '\t') {
            byte = '?';
        }
    }
    return shown;
}

} // namespace httpsms
