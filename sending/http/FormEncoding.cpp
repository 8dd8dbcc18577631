#include "sending/http/FormEncoding.h"

#include <array>
#include <cstring>

namespace httpsms {
namespace {

// Each byte's encoded form in the first one or three bytes and its length in
// the fourth: the hot loop makes one four-byte load and one four-byte store,
// and the length byte it writes is overwritten by the next store or cut off.
using EncodedByte = std::array<char, 4>;

constexpr bool IsKeptAsIs(unsigned char byte) {
    return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
           (byte >= 'a' && byte <= 'z');
}

constexpr std::array<EncodedByte, 256> MakeEncodingTable() {
    constexpr char kHexDigits[] = "0123456789ABCDEF";
    std::array<EncodedByte, 256> table{};
    for (unsigned value = 0; value < 256; ++value) {
        const auto byte = static_cast<unsigned char>(value);
        EncodedByte& entry = table[value];
        if (byte == ' ') {
            entry = {'+', 0, 0, 1};
        } else if (IsKeptAsIs(byte)) {
            entry = {static_cast<char>(byte), 0, 0, 1};
        } else {
            entry = {'%', kHexDigits[value >> 4], kHexDigits[value & 0xF], 3};
        }
    }
    return table;
}

constexpr std::array<EncodedByte, 256> kEncodingTable = MakeEncodingTable();

// Writes the encoding of `bytes` at `out`, which must have room for three
// bytes per input byte and one more; returns the end of what was written.
char* AppendEncoded(std::string_view bytes, char* out) {
    for (const char byte : bytes) {
        const EncodedByte& entry = kEncodingTable[static_cast<unsigned char>(byte)];
        std::memcpy(out, entry.data(), entry.size());
        out += entry[3];
    }
    return out;
}

char* AppendRaw(std::string_view bytes, char* out) {
    std::memcpy(out, bytes.data(), bytes.size());
    return out + bytes.size();
}

} // namespace

Text EncodeFormValue(std::string_view bytes) {
    Text encoded(bytes.size() * 3 + 1, '\0');
    const char* end = AppendEncoded(bytes, encoded.data());
    encoded.resize(static_cast<std::size_t>(end - encoded.data()));
    return encoded;
}

Secret BuildRequestBody(const Text& userName, std::string_view password, const Text& number,
                        const Text& message) {
    constexpr std::string_view kUserKey = "CID=";
    constexpr std::string_view kPasswordKey = "&CPW=";
    constexpr std::string_view kNumberKey = "&N=";
    constexpr std::string_view kMessageKey = "&M=";
    const std::size_t keysLength =
        kUserKey.size() + kPasswordKey.size() + kNumberKey.size() + kMessageKey.size();
    const std::size_t valuesLength =
        userName.size() + password.size() + number.size() + message.size();

    Secret body;
    body.Resize(keysLength + 3 * valuesLength + 1);
    char* out = body.Data();
    out = AppendEncoded(userName, AppendRaw(kUserKey, out));
    out = AppendEncoded(password, AppendRaw(kPasswordKey, out));
    out = AppendEncoded(number, AppendRaw(kNumberKey, out));
    out = AppendEncoded(message, AppendRaw(kMessageKey, out));
    body.Resize(static_cast<std::size_t>(out - body.Data()));
    return body;
}

} // namespace httpsms
