#include "sending/net/TlsChannel.h"

namespace httpsms {

const TlsLibrary& LinkedTlsLibrary() {
    static constexpr TlsLibrary kLinked{MakeTlsTrust, OpenTlsChannel};
    return kLinked;
}

} // namespace httpsms
