#pragma once
// The operating system's own error values, which differ by platform, with
// the Windows Sockets number each must read as.

#include <system_error>
#include <utility>
#include <vector>

namespace httpsms {

std::vector<std::pair<std::error_code, int>> OperatingSystemSocketErrors();

// Null where a peer's reset always reads as a reset; otherwise why it may
// read as an orderly end instead.
const char* WhyAResetMayReadAsAnOrderlyEnd();

// Null where the TLS library passes over hello requests during its
// handshake, as OpenSSL does; otherwise why it may refuse the handshake.
const char* WhyHelloRequestsMayFailTheHandshake();

} // namespace httpsms
