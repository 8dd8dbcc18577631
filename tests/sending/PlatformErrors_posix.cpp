#include "tests/sending/PlatformErrors.h"

#include <cerrno>

namespace httpsms {

std::vector<std::pair<std::error_code, int>> OperatingSystemSocketErrors() {
    return {
        {std::error_code(EADDRNOTAVAIL, std::system_category()), 10049},
        {std::error_code(EHOSTDOWN, std::system_category()), 10064},
        {std::error_code(ENOTEMPTY, std::system_category()), 10066},
    };
}

const char* WhyAResetMayReadAsAnOrderlyEnd() {
    return nullptr;
}

const char* WhyHelloRequestsMayFailTheHandshake() {
    return nullptr;
}

} // namespace httpsms
