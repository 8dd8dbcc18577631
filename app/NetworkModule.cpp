// The module itself: the network part of the core behind one table.

#include "app/NetworkModule.h"

#include "sending/net/NetworkDialing.h"

namespace {

constexpr httpsms::NetworkModule kModule{httpsms::MakeNetworkDialer};

} // namespace

extern "C" __attribute__((visibility("default"))) const httpsms::NetworkModule*
httpsms_network_module() {
    return &kModule;
}
