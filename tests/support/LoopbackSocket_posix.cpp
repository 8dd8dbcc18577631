#include "tests/support/LoopbackSocket.h"

#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>

namespace httpsms {

bool WaitUntilReady(asio::ip::tcp::socket::native_handle_type socket, SocketWait wait, int waitMs) {
    pollfd waiting{socket, static_cast<short>(wait == SocketWait::Read ? POLLIN : POLLOUT), 0};
    return ::poll(&waiting, 1, waitMs) > 0;
}

std::size_t UnsentBytes(asio::ip::tcp::socket& socket) {
    int unsent = 0;
    if (::ioctl(socket.native_handle(), SIOCOUTQ, &unsent) != 0 || unsent < 0) {
        return 0;
    }
    return static_cast<std::size_t>(unsent);
}

bool PeerHasClosed(asio::ip::tcp::socket& socket) {
    pollfd waiting{socket.native_handle(), POLLRDHUP, 0};
    return ::poll(&waiting, 1, 0) > 0;
}

} // namespace httpsms
