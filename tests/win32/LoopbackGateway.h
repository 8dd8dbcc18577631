#pragma once
// A gateway on 127.0.0.1 at a port chosen at run time, on a thread of its
// own: it records every request it receives whole and answers each with the
// same reply, or, when told to hold, answers nothing and waits for the
// client to give up.

#include <asio.hpp>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httpsms::win32 {

class LoopbackGateway {
  public:
    explicit LoopbackGateway(std::string reply, bool hold = false)
        : m_reply(std::move(reply)), m_hold(hold),
          m_acceptor(m_context, {asio::ip::make_address("127.0.0.1"), 0}) {
        m_thread = std::thread([this] { Serve(); });
    }
    ~LoopbackGateway() {
        m_stopping = true;
        asio::error_code ignored;
        // Wakes a blocked accept.
        asio::ip::tcp::socket wake(m_context);
        wake.connect(m_acceptor.local_endpoint(), ignored);
        m_thread.join();
    }
    LoopbackGateway(const LoopbackGateway&) = delete;
    LoopbackGateway& operator=(const LoopbackGateway&) = delete;

    std::string Address() const {
        return "http://127.0.0.1:" + std::to_string(m_acceptor.local_endpoint().port()) +
               "/api/send";
    }
    std::vector<std::string> Requests() const {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }
    // Called on the gateway's thread once a request is in.
    std::function<void()> onRequest;

  private:
    void Serve() {
        while (!m_stopping) {
            asio::ip::tcp::socket client(m_context);
            asio::error_code failed;
            m_acceptor.accept(client, failed);
            if (failed || m_stopping) {
                return;
            }
            Answer(client);
        }
    }

    void Answer(asio::ip::tcp::socket& client) {
        std::string request;
        asio::error_code failed;
        while (!Complete(request) && !failed) {
            char piece[4096];
            const std::size_t got = client.read_some(asio::buffer(piece), failed);
            request.append(piece, got);
        }
        {
            std::lock_guard lock(m_mutex);
            m_requests.push_back(request);
        }
        if (onRequest) {
            onRequest();
        }
        if (m_hold) {
            char rest[256];
            while (!failed) {
                client.read_some(asio::buffer(rest), failed);
            }
            return;
        }
        asio::write(client, asio::buffer(m_reply), failed);
        client.shutdown(asio::ip::tcp::socket::shutdown_both, failed);
    }

    static bool Complete(const std::string& request) {
        const std::size_t headEnd = request.find("\r\n\r\n");
        if (headEnd == std::string::npos) {
            return false;
        }
        const std::size_t field = request.find("Content-Length: ");
        const std::size_t length = field < headEnd ? std::stoul(request.substr(field + 16)) : 0;
        return request.size() >= headEnd + 4 + length;
    }

    std::string m_reply;
    bool m_hold;
    asio::io_context m_context;
    asio::ip::tcp::acceptor m_acceptor;
    std::thread m_thread;
    std::atomic<bool> m_stopping = false;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_requests;
};

} // namespace httpsms::win32
