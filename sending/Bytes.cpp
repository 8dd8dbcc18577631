#include "sending/Bytes.h"

namespace httpsms {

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
