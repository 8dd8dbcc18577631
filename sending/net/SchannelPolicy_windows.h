#pragma once
// What the program takes of what Schannel negotiated, and how a peer's
// alert reads. The floor is the one Linux gets from its OpenSSL settings;
// Schannel may negotiate below it whatever it was asked for (older Windows,
// another implementation of the interface), so it is checked on the
// outcome. Every text is OpenSSL's for the same cause, so that a refusal
// reads as on Linux.

#include "sending/Text.h"

#include <string>
#include <string_view>

namespace httpsms {

// What Schannel says it negotiated, from the connection's information and
// its cipher information.
struct NegotiatedSuite {
    unsigned long protocol = 0;    // an SP_PROT_ value
    unsigned long cipherSuite = 0; // the suite's TLS registry number; 0 when not told
    unsigned int keyExchange = 0;  // an ALG_ID: CALG_ECDH_EPHEM, CALG_RSA_KEYX, ...
    std::wstring suiteName;        // "TLS_ECDHE_RSA_WITH_AES_128_GCM_SHA256"
};

// Why such a connection is refused: below TLS 1.2, a protocol version
// alert; over TLS 1.2 any suite but ECDHE with AES-GCM or ChaCha20, and
// over TLS 1.3 any but its AEAD suites, a handshake failure, as OpenSSL's
// client sees from a server that has only those. The suite's number
// decides; without one (Wine tells none), the key exchange and the name's
// AEAD mode do. Empty when it meets the floor.
Text NegotiatedRefusal(const NegotiatedSuite& suite);

// OpenSSL's reason for receiving the alert numbered `description`.
Text AlertReason(unsigned char description);

// The description of the fatal alert at the start of `bytes`, when they
// start with a whole alert record in the clear (as a server refuses a
// handshake before anything is secured); -1 when they do not.
int PlainFatalAlert(std::string_view bytes);

} // namespace httpsms
