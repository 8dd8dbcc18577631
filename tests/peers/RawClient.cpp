/*
 * Makes one blocking TCP exchange with a loopback port and cuts the first line out of what came
 * back. Nothing is kept between calls: each opens, uses and closes a socket of its own.
 */
#include "tests/peers/RawClient.h"

#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace httpsms {

std::string ExchangeRaw(int port, const std::string& request, std::chrono::milliseconds limit) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // close may overwrite errno, so the value is kept before the descriptor is released.
        const int error = errno;
        if (fd >= 0) {
            ::close(fd);
        }
        throw std::runtime_error("connect 127.0.0.1:" + std::to_string(port) + ": " +
                                 std::strerror(error));
    }
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string reply;
    char buffer[4096];
    pollfd waiting{fd, POLLIN, 0};
    // The limit starts again with each wait, so a peer that keeps sending can hold the call for
    // longer than that.
    while (::poll(&waiting, 1, static_cast<int>(limit.count())) > 0) {
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) {
            break;
        }
        reply.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return reply;
}

std::string FirstLine(const std::string& reply) {
    // Without a newline, find gives npos and substr takes the whole reply.
    std::string line = reply.substr(0, reply.find('\n'));
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

} // namespace httpsms
