/*
 * Returns the gateway address and trusted certificates that two macros fix at compile time.
 */
#include "sending/BuildSettings.h"
#include "sending/GatewayExchange.h"

namespace httpsms {

Text BuiltInGatewayAddress() {
    return HTTPSMS_DEFAULT_GATEWAY_URL;
}

Text BuiltInTrustedCertificates() {
    return HTTPSMS_TRUSTED_CERTIFICATES;
}

} // namespace httpsms
