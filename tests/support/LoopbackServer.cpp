#include "tests/support/LoopbackServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <pthread.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace httpsms {
namespace {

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
                match = (byte >= 'A' && byte <= 'Z' ? byte + 32 : byte) == kName[i];
            }
            if (match) {
                contentLength = 0;
                for (char c : line.substr(kName.size())) {
                    if (c >= '0' && c <= '9') {
                        contentLength = contentLength * 10 + static_cast<std::size_t>(c - '0');
                    }
                }
            }
        }
        lineStart = lineEnd + 2;
    }
    return headEnd + 4 + contentLength;
}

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

SSL_CTX* MakeServerContext(const ServerIdentity& identity) {
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (context == nullptr) {
        throw std::runtime_error("loopback server: SSL_CTX_new failed");
    }
    SSL_CTX_set_security_level(context, 0);
    if (SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION) != 1 ||
        SSL_CTX_use_certificate_chain_file(context, identity.certificate.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(context, identity.key.c_str(), SSL_FILETYPE_PEM) != 1) {
        SSL_CTX_free(context);
        throw std::runtime_error("loopback server: cannot use " + identity.certificate.string());
    }
    if (!identity.tls12Ciphers.empty()) {
        // Hosts build OpenSSL without some suites (finite-field DHE for one):
        // such a peer cannot be made here, which says nothing of the client.
        if (SSL_CTX_set_max_proto_version(context, TLS1_2_VERSION) != 1 ||
            SSL_CTX_set_cipher_list(context, identity.tls12Ciphers.c_str()) != 1 ||
            SSL_CTX_set_dh_auto(context, 1) != 1) {
            SSL_CTX_free(context);
            ERR_clear_error();
            throw PeerUnavailable("loopback server: this host's OpenSSL offers none of the TLS 1.2 "
                                  "suites " +
                                  identity.tls12Ciphers);
        }
    }
    return context;
}

bool OpensTunnel(std::string_view reply) {
    return reply.size() > 9 && reply[9] == '2';
}

// For a wait on the socket under OpenSSL: false once the server stops.
bool PollFor(int client, short events, const std::atomic<bool>& stop) {
    while (!stop) {
        pollfd waiting{client, events, 0};
        if (::poll(&waiting, 1, kPollMs) != 0) {
            return true;
        }
    }
    return false;
}

} // namespace

std::string WhyThisHostCannotServe(const ServerIdentity& identity) {
    try {
        SSL_CTX_free(MakeServerContext(identity));
        return {};
    } catch (const PeerUnavailable& unavailable) {
        return unavailable.what();
    }
}

std::string WhyThisHostCannotSpeak(int tlsVersion, const char* name) {
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    SSL* probe = nullptr;
    STACK_OF(SSL_CIPHER)* ciphers = nullptr;
    if (context != nullptr) {
        SSL_CTX_set_security_level(context, 0);
        if (SSL_CTX_set_min_proto_version(context, tlsVersion) == 1 &&
            SSL_CTX_set_max_proto_version(context, tlsVersion) == 1 &&
            SSL_CTX_set_cipher_list(context, "DEFAULT@SECLEVEL=0") == 1) {
            probe = SSL_new(context);
        }
    }
    if (probe != nullptr) {
        ciphers = SSL_get1_supported_ciphers(probe);
    }
    const bool speaks = ciphers != nullptr && sk_SSL_CIPHER_num(ciphers) > 0;
    sk_SSL_CIPHER_free(ciphers);
    SSL_free(probe);
    SSL_CTX_free(context);
    ERR_clear_error();
    return speaks ? std::string() : std::string("this host's OpenSSL cannot speak ") + name;
}

LoopbackServer::LoopbackServer(std::vector<ScriptedExchange> script)
    : m_script(script.begin(), script.end()) {
    m_listener = OpenListener(m_port);
    m_thread = std::thread([this] { Run(); });
}

LoopbackServer::LoopbackServer(const ServerIdentity& identity, std::vector<ScriptedExchange> script)
    : m_script(script.begin(), script.end()), m_tlsContext(MakeServerContext(identity)) {
    m_listener = OpenListener(m_port);
    m_thread = std::thread([this] { Run(); });
}

LoopbackServer::~LoopbackServer() {
    m_stop = true;
    m_thread.join();
    ::close(m_listener);
    SSL_CTX_free(m_tlsContext);
}

void LoopbackServer::Add(ScriptedExchange exchange) {
    std::lock_guard lock(m_mutex);
    m_script.push_back(std::move(exchange));
}

Text LoopbackServer::Url(std::string_view path) const {
    Text url = (m_tlsContext ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(m_port);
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

std::vector<LoopbackServer::TlsSeen> LoopbackServer::TlsConnections() const {
    std::lock_guard lock(m_mutex);
    return m_tlsSeen;
}

void LoopbackServer::WaitUntilServed(std::size_t count) const {
    std::unique_lock lock(m_mutex);
    m_servedChanged.wait_for(lock, std::chrono::seconds(10), [&] { return m_served >= count; });
}

void LoopbackServer::Run() {
    // OpenSSL writes with write(): one to a client that has gone raises
    // SIGPIPE on this thread, which must fail the write, not end the test
    // program. Blocked on this thread only, so a signal the client side
    // raises still shows.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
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
        m_requestStart = 0;
        if (TakeNext(exchange)) {
            Serve(client, exchange);
        } else {
            ReadRequest(client, ConnectionCount() - 1);
        }
        EndTls();
        ::close(client);
        {
            std::lock_guard lock(m_mutex);
            ++m_served;
        }
        m_servedChanged.notify_all();
    }
}

bool LoopbackServer::TakeNext(ScriptedExchange& exchange) {
    std::lock_guard lock(m_mutex);
    m_requests.emplace_back();
    m_tlsSeen.emplace_back();
    if (m_script.empty()) {
        return false;
    }
    exchange = std::move(m_script.front());
    m_script.pop_front();
    return true;
}

void LoopbackServer::Serve(int client, const ScriptedExchange& exchange) {
    const std::size_t index = ConnectionCount() - 1;
    if (!exchange.tunnelReply.empty() && !OpenTunnel(client, exchange)) {
        ReadUntilClosed(client, index);
        return;
    }
    if (m_tlsContext && !Handshake(client)) {
        return;
    }
    if (exchange.readRequestFirst) {
        ReadRequest(client, index);
    }
    SendPieces(client, exchange);
    switch (exchange.after) {
    case AfterSend::Close:
        if (m_tls) {
            SSL_shutdown(m_tls);
        }
        [[fallthrough]];
    case AfterSend::CloseWithoutNotify:
        // Drain before closing: a close with unread data would turn into a reset.
        ::shutdown(client, SHUT_WR);
        ReadUntilClosed(client, index);
        break;
    case AfterSend::Reset: {
        // An abortive close drops what is still unsent; let the reply reach
        // the client first so that tests see reply and reset in that order.
        WaitUntilSent(client);
        const linger abortive{1, 0};
        ::setsockopt(client, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
        break;
    }
    case AfterSend::KeepOpen:
        ReadUntilClosed(client, index);
        break;
    case AfterSend::StaySilent:
        while (!m_stop) {
            pollfd waiting{client, POLLRDHUP, 0};
            if (::poll(&waiting, 1, kPollMs) > 0) {
                break;
            }
        }
        break;
    case AfterSend::KeyUpdates:
        SendKeyUpdates(client);
        break;
    }
}

// A key update is a handshake message that carries no data: a client that
// waits for data reads them for as long as they come.
void LoopbackServer::SendKeyUpdates(int client) {
    while (!m_stop && m_tls != nullptr) {
        // One still waiting to go out is sent before the next is scheduled.
        if (SSL_get_key_update_type(m_tls) == SSL_KEY_UPDATE_NONE &&
            SSL_key_update(m_tls, SSL_KEY_UPDATE_NOT_REQUESTED) != 1) {
            break;
        }
        const int result = SSL_do_handshake(m_tls);
        if (result != 1 && (SSL_get_error(m_tls, result) != SSL_ERROR_WANT_WRITE ||
                            !PollFor(client, POLLOUT, m_stop))) {
            break;
        }
        pollfd closed{client, POLLRDHUP, 0};
        if (::poll(&closed, 1, 0) > 0) {
            break;
        }
    }
    ERR_clear_error();
}

// Appends what arrives within `waitMs`; false once the client closed or failed.
bool LoopbackServer::ReadSome(int client, std::size_t index, int waitMs) {
    if (m_tls == nullptr || SSL_pending(m_tls) == 0) {
        pollfd waiting{client, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, waitMs);
        if (ready <= 0) {
            return ready == 0;
        }
    }
    char buffer[16384];
    const long got = Receive(client, buffer, sizeof buffer);
    if (got < 0) {
        return true;
    }
    if (got == 0) {
        return false;
    }
    std::lock_guard lock(m_mutex);
    m_requests[index].append(buffer, static_cast<std::size_t>(got));
    return true;
}

void LoopbackServer::ReadRequest(int client, std::size_t index) {
    while (!m_stop) {
        Text received;
        {
            std::lock_guard lock(m_mutex);
            received = m_requests[index];
        }
        const std::string_view request = std::string_view(received).substr(m_requestStart);
        const std::size_t expected = ExpectedRequestSize(request);
        if (expected != 0 && request.size() >= expected) {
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
        do {
            if (!SendAll(client, piece.bytes, piece.outsideTls)) {
                return;
            }
        } while (piece.endless && !m_stop);
    }
}

bool LoopbackServer::SendAll(int client, std::string_view bytes, bool outsideTls) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        if (m_tls != nullptr && !outsideTls) {
            const int put =
                SSL_write(m_tls, bytes.data() + sent, static_cast<int>(bytes.size() - sent));
            if (put > 0) {
                sent += static_cast<std::size_t>(put);
            } else if (SSL_get_error(m_tls, put) != SSL_ERROR_WANT_WRITE ||
                       !PollFor(client, POLLOUT, m_stop)) {
                return false;
            }
            continue;
        }
        const ssize_t put = ::send(client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (put > 0) {
            sent += static_cast<std::size_t>(put);
        } else if (put == 0 || errno != EAGAIN || !PollFor(client, POLLOUT, m_stop)) {
            return false;
        }
    }
    return true;
}

long LoopbackServer::Receive(int client, char* buffer, std::size_t size) {
    if (m_tls == nullptr) {
        const ssize_t got = ::recv(client, buffer, size, 0);
        return got > 0 ? got : 0;
    }
    const int got = SSL_read(m_tls, buffer, static_cast<int>(size));
    if (got > 0) {
        return got;
    }
    const int error = SSL_get_error(m_tls, got);
    if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
        return -1;
    }
    if (error == SSL_ERROR_ZERO_RETURN) {
        std::lock_guard lock(m_mutex);
        m_tlsSeen.back().closeNotified = true;
    }
    ERR_clear_error();
    return 0;
}

// The proxy half of a tunnel: its request head is recorded like a request.
bool LoopbackServer::OpenTunnel(int client, const ScriptedExchange& exchange) {
    const std::size_t index = ConnectionCount() - 1;
    ReadRequest(client, index);
    SendAll(client, exchange.tunnelReply, true);
    std::lock_guard lock(m_mutex);
    m_requestStart = m_requests[index].size();
    return OpensTunnel(exchange.tunnelReply);
}

// Non-blocking from here on, so that a client that stops half-way through a
// record cannot hold the server's thread.
bool LoopbackServer::Handshake(int client) {
    ::fcntl(client, F_SETFL, ::fcntl(client, F_GETFL) | O_NONBLOCK);
    m_tls = SSL_new(m_tlsContext);
    SSL_set_fd(m_tls, client);
    for (;;) {
        const int result = SSL_accept(m_tls);
        if (result == 1) {
            break;
        }
        const int error = SSL_get_error(m_tls, result);
        const short events = error == SSL_ERROR_WANT_READ    ? POLLIN
                             : error == SSL_ERROR_WANT_WRITE ? POLLOUT
                                                             : 0;
        if (events == 0 || !PollFor(client, events, m_stop)) {
            ERR_clear_error();
            return false;
        }
    }
    std::lock_guard lock(m_mutex);
    m_tlsSeen.back().handshakeDone = true;
    m_tlsSeen.back().resumed = SSL_session_reused(m_tls) == 1;
    return true;
}

void LoopbackServer::EndTls() {
    SSL_free(m_tls);
    m_tls = nullptr;
}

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
    if (::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        const int error = errno;
        ::close(probe);
        throw std::runtime_error(std::string("bind 127.0.0.1:0: ") + std::strerror(error));
    }
    ::close(probe);
    return ntohs(address.sin_port);
}

} // namespace httpsms
