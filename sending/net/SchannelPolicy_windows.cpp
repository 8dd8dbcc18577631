#include "sending/net/SchannelPolicy_windows.h"

#include <algorithm>
#include <cstdio>

namespace httpsms {
namespace {

// SP_PROT_TLS1_2_CLIENT and SP_PROT_TLS1_3_CLIENT of schannel.h.
constexpr unsigned long kTls12 = 0x00000800;
constexpr unsigned long kTls13 = 0x00002000;

// What the Linux side offers over TLS 1.2: ECDHE with AES-GCM or ChaCha20,
// with an RSA or an ECDSA certificate.
constexpr unsigned long kTls12Suites[] = {0xC02B, 0xC02C, 0xC02F, 0xC030, 0xCCA8, 0xCCA9};
// TLS_AES_128_GCM_SHA256, TLS_AES_256_GCM_SHA384, TLS_CHACHA20_POLY1305_SHA256.
constexpr unsigned long kTls13Suites[] = {0x1301, 0x1302, 0x1303};

// CALG_ECDH_EPHEM of wincrypt.h.
constexpr unsigned int kEphemeralEcdh = 0xAE06;

constexpr unsigned char kAlertRecord = 21;
constexpr unsigned char kFatal = 2;

struct Alert {
    unsigned char description;
    const char* reason;
};

constexpr Alert kAlerts[] = {
    {10, "sslv3 alert unexpected message"},
    {20, "sslv3 alert bad record mac"},
    {21, "tlsv1 alert decryption failed"},
    {22, "tlsv1 alert record overflow"},
    {30, "sslv3 alert decompression failure"},
    {40, "sslv3 alert handshake failure"},
    {41, "sslv3 alert no certificate"},
    {42, "sslv3 alert bad certificate"},
    {43, "sslv3 alert unsupported certificate"},
    {44, "sslv3 alert certificate revoked"},
    {45, "sslv3 alert certificate expired"},
    {46, "sslv3 alert certificate unknown"},
    {47, "sslv3 alert illegal parameter"},
    {48, "tlsv1 alert unknown ca"},
    {49, "tlsv1 alert access denied"},
    {50, "tlsv1 alert decode error"},
    {51, "tlsv1 alert decrypt error"},
    {60, "tlsv1 alert export restriction"},
    {70, "tlsv1 alert protocol version"},
    {71, "tlsv1 alert insufficient security"},
    {80, "tlsv1 alert internal error"},
    {86, "tlsv1 alert inappropriate fallback"},
    {90, "tlsv1 alert user cancelled"},
    {100, "tlsv1 alert no renegotiation"},
    {109, "tlsv13 alert missing extension"},
    {110, "tlsv1 unsupported extension"},
    {111, "tlsv1 certificate unobtainable"},
    {112, "tlsv1 unrecognized name"},
    {113, "tlsv1 bad certificate status response"},
    {114, "tlsv1 bad certificate hash value"},
    {115, "tlsv1 alert unknown psk identity"},
    {116, "tlsv13 alert certificate required"},
    {120, "tlsv1 alert no application protocol"},
};

template <std::size_t N> bool Holds(const unsigned long (&suites)[N], unsigned long suite) {
    return std::find(std::begin(suites), std::end(suites), suite) != std::end(suites);
}

} // namespace

Text NegotiatedRefusal(const NegotiatedSuite& suite) {
    const bool tls13 = (suite.protocol & kTls13) != 0;
    if (!tls13 && (suite.protocol & kTls12) == 0) {
        return AlertReason(70);
    }
    bool offered = false;
    if (suite.cipherSuite != 0) {
        offered =
            tls13 ? Holds(kTls13Suites, suite.cipherSuite) : Holds(kTls12Suites, suite.cipherSuite);
    } else {
        const bool aead = suite.suiteName.find(L"_GCM_") != std::wstring::npos ||
                          suite.suiteName.find(L"_CHACHA20_POLY1305") != std::wstring::npos;
        offered = aead && (tls13 || suite.keyExchange == kEphemeralEcdh);
    }
    return offered ? Text() : AlertReason(40);
}

Text AlertReason(unsigned char description) {
    for (const Alert& alert : kAlerts) {
        if (alert.description == description) {
            return alert.reason;
        }
    }
    // As OpenSSL names an alert it has no words for.
    char reason[32];
    std::snprintf(reason, sizeof reason, "reason(%d)", 1000 + description);
    return reason;
}

int PlainFatalAlert(std::string_view bytes) {
    // Type, version (3, any), a length of 2, then level and description: an
    // encrypted alert is longer than its two bytes.
    if (bytes.size() < 7 || static_cast<unsigned char>(bytes[0]) != kAlertRecord ||
        static_cast<unsigned char>(bytes[1]) != 3 || bytes[3] != 0 || bytes[4] != 2 ||
        static_cast<unsigned char>(bytes[5]) != kFatal) {
        return -1;
    }
    return static_cast<unsigned char>(bytes[6]);
}

} // namespace httpsms
