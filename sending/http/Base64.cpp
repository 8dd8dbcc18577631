#include "sending/http/Base64.h"

#include <cstdint>

namespace httpsms {

Secret EncodeBase64(std::string_view bytes) {
    constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    Secret encoded;
    encoded.Resize((bytes.size() + 2) / 3 * 4);
    char* out = encoded.Data();
    std::size_t i = 0;
    const auto byteAt = [&bytes](std::size_t index) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[index]));
    };
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t group = byteAt(i) << 16 | byteAt(i + 1) << 8 | byteAt(i + 2);
        *out++ = kAlphabet[group >> 18 & 0x3F];
        *out++ = kAlphabet[group >> 12 & 0x3F];
        *out++ = kAlphabet[group >> 6 & 0x3F];
        *out++ = kAlphabet[group & 0x3F];
    }
    const std::size_t left = bytes.size() - i;
    if (left > 0) {
        const std::uint32_t group = byteAt(i) << 16 | (left == 2 ? byteAt(i + 1) << 8 : 0);
        *out++ = kAlphabet[group >> 18 & 0x3F];
        *out++ = kAlphabet[group >> 12 & 0x3F];
        *out++ = left == 2 ? kAlphabet[group >> 6 & 0x3F] : '=';
        *out++ = '=';
    }
    return encoded;
}

} // namespace httpsms
