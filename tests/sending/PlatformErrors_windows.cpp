#include "tests/sending/PlatformErrors.h"

#include <windows.h>
#include <winsock2.h>

namespace httpsms {

// Windows Sockets numbers come through as they are; the Win32 numbers of
// a cancelled or broken operation read as what they stand for.
std::vector<std::pair<std::error_code, int>> OperatingSystemSocketErrors() {
    return {
        {std::error_code(WSAEADDRNOTAVAIL, std::system_category()), 10049},
        {std::error_code(WSAEHOSTDOWN, std::system_category()), 10064},
        {std::error_code(WSAENOTEMPTY, std::system_category()), 10066},
        {std::error_code(ERROR_OPERATION_ABORTED, std::system_category()), 10004},
        {std::error_code(ERROR_BROKEN_PIPE, std::system_category()), 10054},
        {std::error_code(WSANO_DATA, std::system_category()), 11001},
    };
}

const char* WhyAResetMayReadAsAnOrderlyEnd() {
    return "Wine reports a reset that follows the peer's read as an orderly end now and then";
}

const char* WhyHelloRequestsMayFailTheHandshake() {
    return "Wine's Schannel refuses a hello request that comes during its handshake";
}

} // namespace httpsms
