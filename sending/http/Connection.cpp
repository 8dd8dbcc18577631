#include "sending/http/Connection.h"

#include "sending/http/ExchangeFailures.h"

#include <algorithm>

namespace httpsms {
namespace {

constexpr int kInterruptedCall = 10004;
constexpr int kCannotAssignAddress = 10049;
constexpr int kTimedOut = 10060;
constexpr int kHostNotFound = 11001;

[[noreturn]] void ThrowSocketError(int number) {
    throw Failure::Socket(number);
}

[[noreturn]] void ThrowSocketError(const asio::error_code& error) {
    ThrowSocketError(SocketErrorNumber(error));
}

} // namespace

Connection::Connection(ConnectionTiming timing, std::function<void()> idleHook)
    : m_timing(timing), m_idleHook(std::move(idleHook)), m_socket(m_io) {}

Connection::~Connection() {
    Close();
}

void Connection::Open(const Text& host, int port) {
    m_cancelled = false;
    m_peerClosed = false;
    m_lostBySocketError = false;
    m_lastHook = m_timing.clock();
    m_totalDeadline = m_lastHook + m_timing.totalTimeout;
    if (port < 1 || port > 65535) {
        ThrowSocketError(kCannotAssignAddress);
    }
    const asio::ip::tcp::endpoint peer(Resolve(host), static_cast<unsigned short>(port));
    asio::error_code error;
    m_socket.open(asio::ip::tcp::v4(), error);
    if (error) {
        ThrowSocketError(error);
    }
    bool done = false;
    m_socket.async_connect(peer, [&](const asio::error_code& result) {
        error = result;
        done = true;
    });
    bool connected = false;
    try {
        connected = WaitFor(done, m_timing.connectTimeout, m_timing.connectSlice);
    } catch (...) {
        Close();
        throw;
    }
    if (!connected) {
        AbandonPending(done);
        Close();
        throw Failure(ExchangeFailure::ConnectTimedOut);
    }
    if (error) {
        Close();
        ThrowSocketError(error);
    }
}

asio::ip::address_v4 Connection::Resolve(const Text& host) {
    asio::error_code error;
    const asio::ip::address_v4 literal = asio::ip::make_address_v4(host, error);
    if (!error) {
        return literal;
    }
    asio::ip::tcp::resolver resolver(m_io);
    // No address-configured filter: a machine with loopback only must still
    // resolve the names it knows.
    const auto results =
        resolver.resolve(asio::ip::tcp::v4(), host, "", asio::ip::resolver_base::flags(), error);
    if (error || results.empty()) {
        ThrowSocketError(kHostNotFound);
    }
    return results.begin()->endpoint().address().to_v4();
}

void Connection::Write(std::string_view bytes) {
    asio::error_code error;
    bool done = false;
    asio::async_write(m_socket, asio::buffer(bytes.data(), bytes.size()),
                      [&](const asio::error_code& result, std::size_t) {
                          error = result;
                          done = true;
                      });
    if (!WaitFor(done, m_timing.writeTimeout, m_timing.idleSlice)) {
        AbandonPending(done);
        ThrowSocketError(kTimedOut);
    }
    // The peer may have answered before it went away, so a failed write
    // leaves the connection readable.
    if (error) {
        ThrowSocketError(error);
    }
}

bool Connection::ReadSome(std::string& into, std::size_t limit, std::chrono::milliseconds timeout) {
    if (!m_socket.is_open() || m_peerClosed) {
        return false;
    }
    const std::size_t kept = into.size();
    into.resize(kept + limit);
    asio::error_code error;
    std::size_t received = 0;
    bool done = false;
    m_socket.async_read_some(asio::buffer(into.data() + kept, limit),
                             [&](const asio::error_code& result, std::size_t count) {
                                 error = result;
                                 received = count;
                                 done = true;
                             });
    bool finished = false;
    try {
        finished = WaitFor(done, timeout, m_timing.idleSlice);
    } catch (...) {
        into.resize(kept + received);
        throw;
    }
    if (!finished) {
        AbandonPending(done);
    }
    into.resize(kept + received);
    if (!finished) {
        throw Failure(ExchangeFailure::ReadTimeout);
    }
    if (error == asio::error::eof) {
        m_peerClosed = true;
        return false;
    }
    if (error) {
        m_peerClosed = true;
        m_lostBySocketError = true;
        ThrowSocketError(error);
    }
    return true;
}

bool Connection::WaitFor(const bool& done, std::chrono::milliseconds limit,
                         std::chrono::milliseconds slice) {
    const auto deadline = std::min(m_timing.clock() + limit, m_totalDeadline);
    for (;;) {
        if (m_cancelled) {
            ThrowCancelled(done);
        }
        // Rounded up: a slice cut to 0 ms would return at once and call the
        // hook over and over until the limit.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - m_timing.clock());
        m_io.restart();
        m_io.run_for(std::clamp(left, std::chrono::milliseconds(0), slice));
        const auto now = m_timing.clock();
        if (done) {
            if (now - m_lastHook >= m_timing.idleSlice) {
                CallHook(done, now);
            }
            return true;
        }
        if (now >= deadline) {
            if (deadline == m_totalDeadline) {
                AbandonPending(done);
                throw Failure(ExchangeFailure::ReadTimeout);
            }
            return false;
        }
        CallHook(done, now);
    }
}

void Connection::CallHook(const bool& done, std::chrono::steady_clock::time_point now) {
    m_lastHook = now;
    if (m_idleHook) {
        try {
            m_idleHook();
        } catch (...) {
            AbandonPending(done);
            throw;
        }
    }
}

bool Connection::Await(const bool& done, std::chrono::milliseconds limit) {
    if (WaitFor(done, limit, m_timing.idleSlice)) {
        return true;
    }
    AbandonPending(done);
    return false;
}

// The handler refers to the caller's frame, so it must have run before the
// caller returns or throws.
void Connection::AbandonPending(const bool& done) {
    asio::error_code ignored;
    m_socket.cancel(ignored);
    Finish(done);
}

void Connection::Finish(const bool& done) {
    m_io.restart();
    while (!done && m_io.run_one() > 0) {
    }
}

void Connection::ThrowCancelled(const bool& done) {
    AbandonPending(done);
    ThrowSocketError(kInterruptedCall);
}

void Connection::Cancel() {
    m_cancelled = true;
}

bool Connection::IsOpen() const {
    return m_socket.is_open() && !m_peerClosed;
}

bool Connection::LostBySocketError() const {
    return m_lostBySocketError;
}

void Connection::Close() {
    asio::error_code ignored;
    m_socket.close(ignored);
}

} // namespace httpsms
