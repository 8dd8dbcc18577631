#pragma once
// What the loopback server asks of a socket that Asio does not say the same
// way on every platform.

#include <asio.hpp>
#include <cstddef>

namespace httpsms {

enum class SocketWait { Read, Write };

// Waits up to `waitMs` until `socket` (a connection, or a listener for an
// accept) can be read or written without blocking, or has failed; false
// when it cannot by then.
bool WaitUntilReady(asio::ip::tcp::socket::native_handle_type socket, SocketWait wait, int waitMs);

// Bytes written on `socket` that the peer's side has not taken yet; 0
// where the system does not tell.
std::size_t UnsentBytes(asio::ip::tcp::socket& socket);

// Whether the peer has ended its sending side (or the connection), also
// while bytes it sent earlier are still unread, without reading any.
bool PeerHasClosed(asio::ip::tcp::socket& socket);

} // namespace httpsms
