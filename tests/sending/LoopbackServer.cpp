#include "tests/sending/LoopbackServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace httpsms {
namespace {

// Each poll waits at most this many milliseconds, so that the loops around it soon look at m_stop
// again.
constexpr int kPollMs = 10;

// The length of head plus Content-Length body once the head is complete,
// 0 while it is not.
std::size_t ExpectedRequestSize(std::string_view received) {
    const std::size_t headEnd = received.find("\r\n\r\n");
    if (headEnd == std::string_view::npos) {
        return 0;
    }
    std::size_t contentLength = 0;
    std::string_view head = received.substr(0, headEnd);
    std::size_t lineStart = 0;
    while (lineStart < head.size()) {
        std::size_t lineEnd = head.find("\r\n", lineStart);
        if (lineEnd == std::string_view::npos) {
            lineEnd = head.size();
        }
        std::string_view line = head.substr(lineStart, lineEnd - lineStart);
        constexpr std::string_view kName = "content-length:";
        if (line.size() > kName.size()) {
            bool match = true;
            for (std::size_t i = 0; i < kName.size() && match; ++i) {
                const auto byte = static_cast<unsigned char>(line[i]);
                // Header names are compared without regard to case: 'C' is 67, and adding 32 gives
                // 99, which is 'c'.
                match = (byte >= 'A' && byte <= 'Z' ? byte + 32 : byte) == kName[i];
            }
            if (match) {
                contentLength = 0;
                for (char c : line.substr(kName.size())) {
                    // Characters other than digits are passed over, which takes care of the space
                    // after the colon.
                    if (c >= '0' && c <= '9') {
                        contentLength = contentLength * 10 + static_cast<std::size_t>(c - '0');
                    }
                }
            }
        }
        // After the last line this lies beyond head.size(), which ends the loop.
        lineStart = lineEnd + 2;
    }
    // The 4 counts the two line ends that close the head. With headEnd at 34 and "Content-Length:
    // 5" the request is complete at 34 + 4 + 5 = 43 bytes; without that header the body counts as
    // empty.
    return headEnd + 4 + contentLength;
}

// SIOCOUTQ reports the bytes still in the socket's send queue. The limit of two seconds keeps a
// client that has stopped reading from holding the server thread here.
void WaitUntilSent(int client) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    int unsent = 0;
    while (::ioctl(client, SIOCOUTQ, &unsent) == 0 && unsent > 0 &&
           std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

int OpenListener(int& port) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listener < 0) {
        throw std::runtime_error("loopback server: socket failed");
    }
    const int on = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 has the kernel pick a free port, which getsockname then reads back into address.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 16) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(listener);
        throw std::runtime_error("loopback server: bind/listen failed");
    }
    port = ntohs(address.sin_port);
    return listener;
}

} // namespace

LoopbackServer::LoopbackServer(std::vector<ScriptedExchange> script)
    : m_script(script.begin(), script.end()) {
    m_listener = OpenListener(m_port);
    // The thread starts last, because Run uses m_listener without a lock and needs it set.
    m_thread = std::thread([this] { Run(); });
}

LoopbackServer::~LoopbackServer() {
    // The flag must be set before the join, as Run returns only once it sees it. The listener is
    // closed after the join so that the thread never polls a closed descriptor.
    m_stop = true;
    m_thread.join();
    ::close(m_listener);
}

void LoopbackServer::Add(ScriptedExchange exchange) {
    std::lock_guard lock(m_mutex);
    m_script.push_back(std::move(exchange));
}

Text LoopbackServer::Url(std::string_view path) const {
    Text url = "http://127.0.0.1:" + std::to_string(m_port);
    if (path.empty() || path.front() != '/') {
        url += '/';
    }
    url += path;
    return url;
}

std::vector<Text> LoopbackServer::Requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::size_t LoopbackServer::ConnectionCount() const {
    std::lock_guard lock(m_mutex);
    return m_requests.size();
}

void LoopbackServer::Run() {
    while (!m_stop) {
        pollfd waiting{m_listener, POLLIN, 0};
        if (::poll(&waiting, 1, kPollMs) <= 0) {
            continue;
        }
        const int client = ::accept(m_listener, nullptr, nullptr);
        if (client < 0) {
            continue;
        }
        ScriptedExchange exchange;
        if (TakeNext(exchange)) {
            Serve(client, exchange);
        } else {
            ReadRequest(client, ConnectionCount() - 1);
        }
        ::close(client);
    }
}

bool LoopbackServer::TakeNext(ScriptedExchange& exchange) {
    std::lock_guard lock(m_mutex);
    // The record is added before the script is looked up, so a connection without a script counts
    // too. Only the server thread adds records, so ConnectionCount() - 1 stays this connection's
    // index while it is served.
    m_requests.emplace_back();
    if (m_script.empty()) {
        return false;
    }
    exchange = std::move(m_script.front());
    m_script.pop_front();
    return true;
}

void LoopbackServer::Serve(int client, const ScriptedExchange& exchange) {
    const std::size_t index = ConnectionCount() - 1;
    if (exchange.readRequestFirst) {
        ReadRequest(client, index);
    }
    SendPieces(client, exchange);
    switch (exchange.after) {
    case AfterSend::Close:
        // Drain before closing: a close with unread data would turn into a reset.
        ::shutdown(client, SHUT_WR);
        ReadUntilClosed(client, index);
        break;
    case AfterSend::Reset: {
        // An abortive close drops what is still unsent; let the reply reach
        // the client first so that tests see reply and reset in that order.
        WaitUntilSent(client);
        // Linger switched on with a time of 0 makes the close in Run send a reset instead of a
        // FIN.
        const linger abortive{1, 0};
        ::setsockopt(client, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
        break;
    }
    case AfterSend::KeepOpen:
        ReadUntilClosed(client, index);
        break;
    case AfterSend::StaySilent:
        while (!m_stop) {
            // POLLRDHUP wakes on the client's close but not on data, so unread bytes stay in the
            // socket and the wait still ends when the client goes.
            pollfd waiting{client, POLLRDHUP, 0};
            if (::poll(&waiting, 1, kPollMs) > 0) {
                break;
            }
        }
        break;
    }
}

// Appends what arrives within `waitMs`; false once the client closed or failed.
bool LoopbackServer::ReadSome(int client, std::size_t index, int waitMs) {
    pollfd waiting{client, POLLIN, 0};
    const int ready = ::poll(&waiting, 1, waitMs);
    if (ready <= 0) {
        // A timeout counts as still open, so the callers' loops go on; a poll error ends them.
        return ready == 0;
    }
    char buffer[16384];
    const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
    if (got <= 0) {
        return false;
    }
    // The lock is taken only after poll and recv, so Requests() never has to wait for the network.
    std::lock_guard lock(m_mutex);
    m_requests[index].append(buffer, static_cast<std::size_t>(got));
    return true;
}

void LoopbackServer::ReadRequest(int client, std::size_t index) {
    while (!m_stop) {
        Text received;
        {
            std::lock_guard lock(m_mutex);
            // The scan starts over on a copy of all bytes so far, since the head may arrive split
            // over several reads.
            received = m_requests[index];
        }
        const std::size_t expected = ExpectedRequestSize(received);
        if (expected != 0 && received.size() >= expected) {
            return;
        }
        if (!ReadSome(client, index, kPollMs)) {
            return;
        }
    }
}

void LoopbackServer::ReadUntilClosed(int client, std::size_t index) {
    while (!m_stop && ReadSome(client, index, kPollMs)) {
    }
}

void LoopbackServer::SendPieces(int client, const ScriptedExchange& exchange) {
    for (const ReplyPiece& piece : exchange.pieces) {
        Pause(piece.delayBefore);
        std::size_t sent = 0;
        while (sent < piece.bytes.size()) {
            // A send may take only part of a piece, so the loop goes on from `sent`. MSG_NOSIGNAL
            // turns a write to a closed connection into an error return instead of a SIGPIPE,
            // which by default ends the process.
            const ssize_t put =
                ::send(client, piece.bytes.data() + sent, piece.bytes.size() - sent, MSG_NOSIGNAL);
            if (put <= 0) {
                return;
            }
            sent += static_cast<std::size_t>(put);
        }
    }
}

// Sleeps in steps of 1 ms so that a long delay is cut short when the server stops.
void LoopbackServer::Pause(std::chrono::milliseconds delay) const {
    const auto until = std::chrono::steady_clock::now() + delay;
    while (!m_stop && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

int UnusedLoopbackPort() {
    const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0) {
        throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The zeroed sin_port asks for a free port, as in OpenListener, but this socket never listens.
    if (::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // errno is saved first because close may change it.
        const int error = errno;
        ::close(probe);
        throw std::runtime_error(std::string("bind 127.0.0.1:0: ") + std::strerror(error));
    }
    ::close(probe);
    return ntohs(address.sin_port);
}

} // namespace httpsms
