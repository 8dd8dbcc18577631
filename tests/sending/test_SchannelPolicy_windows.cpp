#include "sending/net/SchannelPolicy_windows.h"

#include <gtest/gtest.h>
#include <string>

namespace httpsms {
namespace {

constexpr unsigned long kTls10 = 0x00000080;
constexpr unsigned long kTls11 = 0x00000200;
constexpr unsigned long kTls12 = 0x00000800;
constexpr unsigned long kTls13 = 0x00002000;
constexpr unsigned int kEcdhe = 0xAE06;   // CALG_ECDH_EPHEM
constexpr unsigned int kDhe = 0xAA02;     // CALG_DH_EPHEM
constexpr unsigned int kRsaKeyx = 0xA400; // CALG_RSA_KEYX

const char* const kProtocolVersion = "tlsv1 alert protocol version";
const char* const kHandshakeFailure = "sslv3 alert handshake failure";

// Windows names the suite by its number; Wine leaves the number 0 and says
// the key exchange and a name, which then decide. Rows for both, so that
// what the peers under Wine cannot show (a DHE server, a suite number) is
// covered too.
TEST(SchannelPolicyTest, TheFloorOnWhatWasNegotiated) {
    const struct {
        const char* name;
        NegotiatedSuite suite;
        const char* refusal;
    } rows[] = {
        {"TLS 1.0",
         {kTls10, 0xC02F, kEcdhe, L"TLS_ECDHE_RSA_WITH_AES_128_GCM_SHA256"},
         kProtocolVersion},
        {"TLS 1.1", {kTls11, 0, kEcdhe, L"TLS_ECDHE_RSA_WITH_AES_256_CBC_SHA"}, kProtocolVersion},
        {"no protocol said", {0, 0xC02F, kEcdhe, L""}, kProtocolVersion},
        {"ECDHE-RSA AES-128-GCM by number", {kTls12, 0xC02F, 0, L""}, ""},
        {"ECDHE-ECDSA AES-256-GCM by number", {kTls12, 0xC02C, 0, L""}, ""},
        {"ECDHE-RSA ChaCha20 by number", {kTls12, 0xCCA8, 0, L""}, ""},
        {"static RSA AES-128-GCM by number", {kTls12, 0x009C, 0, L""}, kHandshakeFailure},
        {"DHE-RSA AES-128-GCM by number", {kTls12, 0x009E, 0, L""}, kHandshakeFailure},
        {"ECDHE-RSA AES-128-CBC-SHA256 by number", {kTls12, 0xC027, 0, L""}, kHandshakeFailure},
        // A suite number decides over the rest.
        {"number against name",
         {kTls12, 0xC027, kEcdhe, L"TLS_ECDHE_RSA_WITH_AES_128_GCM_SHA256"},
         kHandshakeFailure},
        {"ECDHE GCM by name", {kTls12, 0, kEcdhe, L"TLS_ECDHE_RSA_WITH_AES_128_GCM_<unknown>"}, ""},
        {"ECDHE CBC by name",
         {kTls12, 0, kEcdhe, L"TLS_ECDHE_RSA_WITH_AES_256_CBC_SHA"},
         kHandshakeFailure},
        {"static RSA GCM by name",
         {kTls12, 0, kRsaKeyx, L"TLS_<unknown>_RSA_WITH_AES_256_GCM_"},
         kHandshakeFailure},
        {"DHE GCM by name",
         {kTls12, 0, kDhe, L"TLS_DHE_RSA_WITH_AES_128_GCM_SHA256"},
         kHandshakeFailure},
        {"TLS 1.3 AES-128-GCM", {kTls13, 0x1301, 0, L""}, ""},
        {"TLS 1.3 ChaCha20", {kTls13, 0x1303, 0, L""}, ""},
        {"TLS 1.3 AES-128-CCM", {kTls13, 0x1304, 0, L""}, kHandshakeFailure},
        {"TLS 1.3 by name", {kTls13, 0, 0, L"TLS_AES_256_GCM_SHA384"}, ""},
        {"nothing said of the suite", {kTls12, 0, kEcdhe, L""}, kHandshakeFailure},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(NegotiatedRefusal(row.suite), row.refusal);
    }
}

TEST(SchannelPolicyTest, AlertsReadAsOpenSslNamesThem) {
    EXPECT_EQ(AlertReason(40), "sslv3 alert handshake failure");
    EXPECT_EQ(AlertReason(70), "tlsv1 alert protocol version");
    EXPECT_EQ(AlertReason(112), "tlsv1 unrecognized name");
    EXPECT_EQ(AlertReason(116), "tlsv13 alert certificate required");
    EXPECT_EQ(AlertReason(200), "reason(1200)");
}

TEST(SchannelPolicyTest, OnlyAWholeFatalAlertInTheClearIsRead) {
    const struct {
        const char* name;
        std::string bytes;
        int alert;
    } rows[] = {
        {"fatal handshake failure", std::string("\x15\x03\x03\x00\x02\x02\x28", 7), 40},
        {"TLS 1.0 record version", std::string("\x15\x03\x01\x00\x02\x02\x46", 7), 70},
        {"then more records", std::string("\x15\x03\x03\x00\x02\x02\x70\x16\x03", 9), 112},
        {"a warning", std::string("\x15\x03\x03\x00\x02\x01\x00", 7), -1},
        {"cut", std::string("\x15\x03\x03\x00\x02\x02", 6), -1},
        {"encrypted: longer than two bytes", std::string("\x15\x03\x03\x00\x1a\x02\x28", 7), -1},
        {"a handshake record", std::string("\x16\x03\x03\x00\x02\x02\x28", 7), -1},
        {"nothing", "", -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(PlainFatalAlert(row.bytes), row.alert);
    }
}

} // namespace
} // namespace httpsms
