#include "tests/support/LoopbackSocket.h"

namespace httpsms {

bool WaitUntilReady(asio::ip::tcp::socket::native_handle_type socket, SocketWait wait, int waitMs) {
    WSAPOLLFD waiting{socket,
                      static_cast<short>(wait == SocketWait::Read ? POLLRDNORM : POLLWRNORM), 0};
    return ::WSAPoll(&waiting, 1, waitMs) > 0;
}

// Windows Sockets keep no count of it that Wine answers for; on loopback
// the peer's side takes what is written as it is written.
std::size_t UnsentBytes(asio::ip::tcp::socket&) {
    return 0;
}

// Windows tells the end of the peer's sending only once its bytes are read:
// a look at what is waiting sees the end when nothing is.
bool PeerHasClosed(asio::ip::tcp::socket& socket) {
    char first = 0;
    asio::error_code error;
    socket.receive(asio::buffer(&first, 1), asio::socket_base::message_peek, error);
    return error && error != asio::error::would_block;
}

} // namespace httpsms
