#include "tests/support/LoopbackServer.h"

#include "tests/support/LoopbackSocket.h"
#include "tests/support/LoopbackTls.h"

#include <asio.hpp>
#include <stdexcept>

namespace httpsms {
namespace {

// The longest a single poll lasts, in milliseconds, and so about how long the destructor waits for
// an idle server thread to notice m_stop.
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
                // Starting from zero makes the last of several such headers count. The digit loop
                // skips other characters, which takes care of the blank after the colon.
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
    // The 4 is the blank line that ends the head. With "POST / HTTP/1.1", "Content-Length: 3" and
    // the body abc, headEnd is 34 and the result 41; without the header the body counts as empty.
    return headEnd + 4 + contentLength;
}

bool OpensTunnel(std::string_view reply) {
    // "HTTP/1.1 " takes 9 characters, so index 9 is the first digit of the status: 200 opens the
    // tunnel, 407 does not.
    return reply.size() > 9 && reply[9] == '2';
}

} // namespace

// Asio's sockets with the system's own waits on them: each wait has its
// limit, and none needs an event loop.
struct LoopbackServer::Listener {
    asio::io_context io;
    asio::ip::tcp::acceptor acceptor{io, {asio::ip::address_v4::loopback(), 0}};
};

struct LoopbackServer::Client {
    asio::ip::tcp::socket socket;
    std::unique_ptr<LoopbackTlsSession> tls;
};

std::string WhyThisHostCannotServe(const ServerIdentity& identity) {
    try {
        MakeLoopbackTlsContext(identity);
        return {};
    } catch (const PeerUnavailable& unavailable) {
        return unavailable.what();
    }
}

LoopbackServer::LoopbackServer(std::vector<ScriptedExchange> script)
    : m_script(script.begin(), script.end()), m_listener(std::make_unique<Listener>()) {
    m_port = m_listener->acceptor.local_endpoint().port();
    m_thread = std::thread([this] { Run(); });
}

LoopbackServer::LoopbackServer(const ServerIdentity& identity, std::vector<ScriptedExchange> script)
    : m_script(script.begin(), script.end()), m_tlsContext(MakeLoopbackTlsContext(identity)),
      m_listener(std::make_unique<Listener>()) {
    m_port = m_listener->acceptor.local_endpoint().port();
    m_thread = std::thread([this] { Run(); });
}

LoopbackServer::~LoopbackServer() {
    m_stop = true;
    m_thread.join();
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
    // A timeout returns just like success, so the caller has to check the outcome itself. The
    // predicate also covers connections served before the call.
    m_servedChanged.wait_for(lock, std::chrono::seconds(10), [&] { return m_served >= count; });
}

void LoopbackServer::Run() {
    asio::ip::tcp::acceptor& acceptor = m_listener->acceptor;
    while (!m_stop) {
        if (!WaitUntilReady(acceptor.native_handle(), SocketWait::Read, kPollMs)) {
            continue;
        }
        Client client{asio::ip::tcp::socket(m_listener->io), nullptr};
        asio::error_code failed;
        acceptor.accept(client.socket, failed);
        if (failed) {
            continue;
        }
        // Non-blocking from here on, so that a client that stops half-way
        // through cannot hold the server's thread.
        client.socket.non_blocking(true, failed);
        ScriptedExchange exchange;
        m_requestStart = 0;
        if (TakeNext(exchange)) {
            Serve(client, exchange);
        } else {
            ReadRequest(client, ConnectionCount() - 1);
        }
        client.tls.reset();
        // Explicitly, so that a linger set for a reset takes effect.
        client.socket.close(failed);
        {
            std::lock_guard lock(m_mutex);
            ++m_served;
        }
        m_servedChanged.notify_all();
    }
}

bool LoopbackServer::TakeNext(ScriptedExchange& exchange) {
    std::lock_guard lock(m_mutex);
    // Both records grow even when the script has run out, which keeps their indexes equal to the
    // accept order.
    m_requests.emplace_back();
    m_tlsSeen.emplace_back();
    if (m_script.empty()) {
        return false;
    }
    exchange = std::move(m_script.front());
    m_script.pop_front();
    return true;
}

void LoopbackServer::Serve(Client& client, const ScriptedExchange& exchange) {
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
        if (exchange.onRequest) {
            exchange.onRequest();
        }
    }
    SendPieces(client, exchange);
    Finish(client, exchange, index);
}

void LoopbackServer::Finish(Client& client, const ScriptedExchange& exchange, std::size_t index) {
    asio::error_code ignored;
    switch (exchange.after) {
    case AfterSend::Close:
        if (client.tls) {
            client.tls->Close();
            SendTlsOutput(client);
        }
        [[fallthrough]];
    case AfterSend::CloseWithoutNotify:
        // Drain before closing: a close with unread data would turn into a reset.
        client.socket.shutdown(asio::socket_base::shutdown_send, ignored);
        ReadUntilClosed(client, index);
        break;
    case AfterSend::Reset: {
        // An abortive close drops what is still unsent; let the reply reach
        // the client first so that tests see reply and reset in that order.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (UnsentBytes(client.socket) > 0 && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        client.socket.set_option(asio::socket_base::linger(true, 0), ignored);
        break;
    }
    case AfterSend::KeepOpen:
        ReadUntilClosed(client, index);
        break;
    case AfterSend::StaySilent:
        while (!m_stop && !PeerHasClosed(client.socket)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
        }
        break;
    case AfterSend::KeyUpdates:
        SendKeyUpdates(client);
        break;
    }
}

// A key update is a handshake message that carries no data: a client that
// waits for data reads them for as long as they come.
void LoopbackServer::SendKeyUpdates(Client& client) {
    while (!m_stop && client.tls && client.tls->UpdateKeys() && SendTlsOutput(client) &&
           !PeerHasClosed(client.socket)) {
    }
}

// Appends what arrives within `waitMs`; false once the client closed or failed.
bool LoopbackServer::ReadSome(Client& client, std::size_t index, int waitMs) {
    // Records already in hand first: a wait would not see them.
    if (client.tls) {
        const long decrypted = ReadTls(client, index);
        if (decrypted != 0) {
            return decrypted > 0;
        }
    }
    char buffer[16384];
    const long got = ReceiveRaw(client, buffer, sizeof buffer, waitMs);
    if (got < 0) {
        return true;
    }
    if (got == 0) {
        return false;
    }
    if (client.tls) {
        client.tls->Take(std::string_view(buffer, static_cast<std::size_t>(got)));
        return ReadTls(client, index) >= 0;
    }
    std::lock_guard lock(m_mutex);
    m_requests[index].append(buffer, static_cast<std::size_t>(got));
    return true;
}

// Decrypts what has been taken, and sends what the reading made (session
// tickets, an answer to a key update): the bytes it appended, -1 once the
// TLS ended.
long LoopbackServer::ReadTls(Client& client, std::size_t index) {
    Text data;
    LoopbackTlsSession::Step step = LoopbackTlsSession::Step::Done;
    while (step == LoopbackTlsSession::Step::Done) {
        step = client.tls->Read(data);
    }
    SendTlsOutput(client);
    std::lock_guard lock(m_mutex);
    m_requests[index] += data;
    if (client.tls->CloseNotified()) {
        m_tlsSeen.back().closeNotified = true;
    }
    if (step == LoopbackTlsSession::Step::Ended) {
        return -1;
    }
    return static_cast<long>(data.size());
}

void LoopbackServer::ReadRequest(Client& client, std::size_t index) {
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

void LoopbackServer::ReadUntilClosed(Client& client, std::size_t index) {
    while (!m_stop && ReadSome(client, index, kPollMs)) {
    }
}

void LoopbackServer::SendPieces(Client& client, const ScriptedExchange& exchange) {
    for (const ReplyPiece& piece : exchange.pieces) {
        Pause(piece.delayBefore);
        do {
            if (!SendAll(client, piece.bytes, piece.outsideTls)) {
                return;
            }
        } while (piece.endless && !m_stop);
    }
}

bool LoopbackServer::SendAll(Client& client, std::string_view bytes, bool outsideTls) {
    if (client.tls && !outsideTls) {
        return client.tls->Write(bytes) && SendTlsOutput(client);
    }
    return SendRaw(client, bytes);
}

bool LoopbackServer::SendTlsOutput(Client& client) {
    return SendRaw(client, client.tls->TakeOutput());
}

bool LoopbackServer::SendRaw(Client& client, std::string_view bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        asio::error_code failed;
        sent += client.socket.write_some(asio::buffer(bytes.substr(sent)), failed);
        if (failed == asio::error::would_block) {
            while (!WaitUntilReady(client.socket.native_handle(), SocketWait::Write, kPollMs)) {
                if (m_stop) {
                    return false;
                }
            }
        } else if (failed) {
            return false;
        }
    }
    return true;
}

long LoopbackServer::ReceiveRaw(Client& client, char* buffer, std::size_t size, int waitMs) {
    asio::error_code failed;
    if (client.socket.available(failed) == 0 && !failed &&
        !WaitUntilReady(client.socket.native_handle(), SocketWait::Read, waitMs)) {
        return -1;
    }
    const std::size_t got = client.socket.read_some(asio::buffer(buffer, size), failed);
    if (failed == asio::error::would_block) {
        return -1;
    }
    return failed ? 0 : static_cast<long>(got);
}

// The proxy half of a tunnel: its request head is recorded like a request.
bool LoopbackServer::OpenTunnel(Client& client, const ScriptedExchange& exchange) {
    const std::size_t index = ConnectionCount() - 1;
    ReadRequest(client, index);
    SendRaw(client, exchange.tunnelReply);
    std::lock_guard lock(m_mutex);
    m_requestStart = m_requests[index].size();
    return OpensTunnel(exchange.tunnelReply);
}

bool LoopbackServer::Handshake(Client& client) {
    client.tls = m_tlsContext->NewSession();
    char buffer[16384];
    for (;;) {
        const LoopbackTlsSession::Step step = client.tls->Handshake();
        // Sent whatever the step: a failed handshake's alert tells the client why.
        const bool sent = SendTlsOutput(client);
        if (step == LoopbackTlsSession::Step::Done && sent) {
            break;
        }
        if (step != LoopbackTlsSession::Step::WantsMore || !sent) {
            return false;
        }
        long got = -1;
        while (got < 0 && !m_stop) {
            got = ReceiveRaw(client, buffer, sizeof buffer, kPollMs);
        }
        if (got <= 0) {
            return false;
        }
        client.tls->Take(std::string_view(buffer, static_cast<std::size_t>(got)));
    }
    std::lock_guard lock(m_mutex);
    m_tlsSeen.back().handshakeDone = true;
    m_tlsSeen.back().resumed = client.tls->Resumed();
    return true;
}

void LoopbackServer::Pause(std::chrono::milliseconds delay) const {
    const auto until = std::chrono::steady_clock::now() + delay;
    while (!m_stop && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

int UnusedLoopbackPort() {
    asio::io_context io;
    asio::ip::tcp::acceptor probe(io);
    asio::error_code failed;
    probe.open(asio::ip::tcp::v4(), failed);
    if (!failed) {
        probe.bind({asio::ip::address_v4::loopback(), 0}, failed);
    }
    if (failed) {
        throw std::runtime_error("bind 127.0.0.1:0: " + failed.message());
    }
    return probe.local_endpoint().port();
}

} // namespace httpsms
