#pragma once
// Where an exchange sends and what it trusts, and every limit of its waits:
// what a front end or a test sets before the exchange is made, and what the
// exchange hands its dialer.

#include "sending/Text.h"
#include "sending/TimeLimits.h"

#include <chrono>
#include <cstddef>
#include <functional>

namespace httpsms {

// What this build was configured with (HTTPSMS_GATEWAY_URL and
// HTTPSMS_CA_FILE), set in one place so that a change to them rebuilds one
// file rather than everything that includes this header.
Text BuiltInGatewayAddress();
Text BuiltInTrustedCertificates();

struct ExchangeSettings {
    // An https address is verified against `trustedCertificates` (PEM text)
    // or, when that is empty, against the system's trust store; there is no
    // way to skip the verification.
    Text sendAddress = BuiltInGatewayAddress();
    Text trustedCertificates = BuiltInTrustedCertificates();
    std::chrono::milliseconds readTimeout = limits::kRead;
    std::chrono::milliseconds connectTimeout = limits::kConnect;
    std::chrono::milliseconds failureBodyTimeout = limits::kFailureBody;
    std::chrono::milliseconds idleSlice = limits::kIdleSlice;
    std::chrono::milliseconds connectSlice = limits::kConnectSlice;
    std::size_t maxLineLength = limits::kMaxLineLength;
    // However the peer trickles its data, one PostRequest ends by then with
    // "Read Timeout".
    std::chrono::milliseconds postTimeout = limits::kPost;
    // Where every wait reads the time for its deadlines and for when the
    // idle hook is due; tests move it on themselves. It fakes no wait: each
    // connect or idle slice still waits on the socket in real time, up to
    // its length, so a test that needs no real wait keeps its slices short.
    std::function<std::chrono::steady_clock::time_point()> clock = [] {
        return std::chrono::steady_clock::now();
    };
};

} // namespace httpsms
