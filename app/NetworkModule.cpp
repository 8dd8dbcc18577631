// The module itself: the network part of the core behind one table.

#include "app/NetworkModule.h"

#include "sending/NetworkDialing.h"
#include "sending/http/TlsChannel.h"

namespace {

constexpr httpsms::NetworkModule kModule{httpsms::MakeNetworkDialer, httpsms::UnexpectedEofReason};

} // namespace

extern "C" __attribute__((visibility("default"))) const httpsms::NetworkModule*
httpsms_network_module() {
    return &kModule;
}
