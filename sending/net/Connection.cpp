#include "sending/net/Connection.h"

#include "sending/net/SocketErrorNumber.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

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

// What one lookup and the wait for it share; either may end first. The
// answer reaches the waiting thread through the io_context, for as long as
// the wait has not given up.
struct PendingLookup {
    std::mutex mutex;
    asio::io_context* io = nullptr; // cleared, under the mutex, when the wait gives up
    // Keeps the io_context's slices waiting while only the lookup works.
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
    // Written on the waiting thread.
    bool answered = false;
    std::optional<asio::ip::address_v4> address;
};

void HandBack(const std::shared_ptr<PendingLookup>& pending,
              const std::optional<asio::ip::address_v4>& address) {
    const std::lock_guard lock(pending->mutex);
    if (pending->io != nullptr) {
        asio::post(*pending->io, [pending, address] {
            pending->address = address;
            pending->answered = true;
            pending->work.reset();
        });
    }
}

} // namespace

// A thread that looks names up one at a time for one connection. It waits
// for the next name until the connection lets it go, and then ends: at once
// when idle, else when the lookup it is in returns, with nothing asked of it
// since.
struct Connection::LookupThread {
    explicit LookupThread(NameLookup function) : lookup(std::move(function)) {}

    std::mutex mutex;
    std::condition_variable changed;
    const NameLookup lookup;
    std::shared_ptr<PendingLookup> next;
    Text host;
    bool released = false;
};

void Connection::RunLookups(const std::shared_ptr<LookupThread>& thread) {
    for (;;) {
        std::shared_ptr<PendingLookup> pending;
        Text host;
        {
            std::unique_lock lock(thread->mutex);
            thread->changed.wait(lock, [&] { return thread->next || thread->released; });
            if (thread->released) {
                return;
            }
            pending = std::move(thread->next);
            host = thread->host;
        }
        std::optional<asio::ip::address_v4> address;
        try {
            address = thread->lookup(host);
        } catch (...) {
        }
        HandBack(pending, address);
    }
}

Connection::Connection(ConnectionTiming timing, std::function<void()> idleHook, NameLookup lookup)
    : m_timing(timing), m_idleHook(std::move(idleHook)), m_lookup(std::move(lookup)),
      m_socket(m_io) {}

Connection::~Connection() {
    Close();
    ReleaseLookupThread();
}

void Connection::ReleaseLookupThread() {
    if (!m_lookupThread) {
        return;
    }
    {
        const std::lock_guard lock(m_lookupThread->mutex);
        m_lookupThread->released = true;
    }
    m_lookupThread->changed.notify_one();
    m_lookupThread.reset();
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
    const auto connectDeadline = m_lastHook + m_timing.connectTimeout;
    const asio::ip::tcp::endpoint peer(Resolve(host, m_timing.connectTimeout),
                                       static_cast<unsigned short>(port));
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
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(connectDeadline - m_timing.clock());
        connected = WaitFor(done, std::max(left, std::chrono::milliseconds(0)),
                            m_timing.connectSlice, [&] { AbandonPending(done); });
    } catch (...) {
        Close();
        throw;
    }
    // The name may have moved on: the next opening asks again.
    if (!connected) {
        m_lastAnswer.reset();
        Close();
        throw Failure(ExchangeFailure::ConnectTimedOut);
    }
    if (error) {
        m_lastAnswer.reset();
        Close();
        ThrowSocketError(error);
    }
}

asio::ip::address_v4 Connection::Resolve(const Text& host, std::chrono::milliseconds limit) {
    asio::error_code error;
    const asio::ip::address_v4 literal = asio::ip::make_address_v4(host, error);
    if (!error) {
        return literal;
    }
    const auto askedAt = m_timing.clock();
    if (m_lastAnswer && m_lastAnswer->host == host &&
        askedAt - m_lastAnswer->askedAt < m_timing.answerLifetime) {
        return m_lastAnswer->address;
    }
    m_lastAnswer.reset();
    const auto pending = std::make_shared<PendingLookup>();
    pending->io = &m_io;
    pending->work.emplace(m_io.get_executor());
    if (!m_lookupThread) {
        auto thread = std::make_shared<LookupThread>(m_lookup);
        std::thread([thread] { RunLookups(thread); }).detach();
        m_lookupThread = std::move(thread);
    }
    {
        const std::lock_guard lock(m_lookupThread->mutex);
        m_lookupThread->next = pending;
        m_lookupThread->host = host;
    }
    m_lookupThread->changed.notify_one();
    // Nothing ends a lookup early: its thread is left to finish on its own,
    // and the next lookup gets a thread of its own.
    const auto giveUp = [&pending, this] {
        {
            const std::lock_guard lock(pending->mutex);
            pending->io = nullptr;
            pending->work.reset();
        }
        ReleaseLookupThread();
    };
    if (!WaitFor(pending->answered, limit, m_timing.connectSlice, giveUp)) {
        throw Failure(ExchangeFailure::ConnectTimedOut);
    }
    if (!pending->address) {
        ThrowSocketError(kHostNotFound);
    }
    m_lastAnswer = Answer{host, *pending->address, askedAt};
    return *pending->address;
}

void Connection::Write(std::string_view bytes) {
    asio::error_code error;
    bool done = false;
    asio::async_write(m_socket, asio::buffer(bytes.data(), bytes.size()),
                      [&](const asio::error_code& result, std::size_t) {
                          error = result;
                          done = true;
                      });
    if (!WaitFor(done, m_timing.writeTimeout, m_timing.idleSlice, [&] { AbandonPending(done); })) {
        ThrowSocketError(kTimedOut);
    }
    // The peer may have answered before it went away, so a failed write
    // leaves the connection readable.
    if (error) {
        ThrowSocketError(error);
    }
}

char* Connection::ReadRoom(std::size_t size) {
    if (m_room.size() < size) {
        m_room.resize(size);
    }
    return m_room.data();
}

bool Connection::ReadSome(std::string& into, std::size_t limit, std::chrono::milliseconds timeout) {
    if (!m_socket.is_open() || m_peerClosed) {
        return false;
    }
    char* room = ReadRoom(limit);
    struct {
        asio::error_code error;
        std::size_t received = 0;
        bool done = false;
    } read;
    m_socket.async_read_some(asio::buffer(room, limit),
                             [&read](const asio::error_code& result, std::size_t count) {
                                 read.error = result;
                                 read.received = count;
                                 read.done = true;
                             });
    bool finished = false;
    try {
        finished =
            WaitFor(read.done, timeout, m_timing.idleSlice, [&] { AbandonPending(read.done); });
    } catch (...) {
        into.append(room, read.received);
        throw;
    }
    into.append(room, read.received);
    if (!finished) {
        throw Failure(ExchangeFailure::ReadTimeout);
    }
    if (read.error == asio::error::eof) {
        m_peerClosed = true;
        return false;
    }
    if (read.error) {
        m_peerClosed = true;
        m_lostBySocketError = true;
        ThrowSocketError(read.error);
    }
    return true;
}

bool Connection::WaitFor(const bool& done, std::chrono::milliseconds limit,
                         std::chrono::milliseconds slice, const std::function<void()>& abandon) {
    bool finished = false;
    try {
        finished = WaitInSlices(done, limit, slice);
    } catch (...) {
        abandon();
        throw;
    }
    if (!finished) {
        abandon();
    }
    return finished;
}

bool Connection::WaitInSlices(const bool& done, std::chrono::milliseconds limit,
                              std::chrono::milliseconds slice) {
    const auto deadline = std::min(m_timing.clock() + limit, m_totalDeadline);
    for (;;) {
        if (m_cancelled) {
            ThrowSocketError(kInterruptedCall);
        }
        // Rounded up: a slice cut to 0 ms would return at once and call the
        // hook over and over until the limit.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - m_timing.clock());
        m_io.restart();
        m_io.run_for(std::clamp(left, std::chrono::milliseconds(0), slice));
        const auto now = m_timing.clock();
        if (done) {
            if (now - m_lastHook >= m_timing.idleSlice) {
                CallHook(now);
            }
            return true;
        }
        if (now >= deadline) {
            if (deadline == m_totalDeadline) {
                throw Failure(ExchangeFailure::ReadTimeout);
            }
            return false;
        }
        CallHook(now);
    }
}

void Connection::CallHook(std::chrono::steady_clock::time_point now) {
    m_lastHook = now;
    if (m_idleHook) {
        m_idleHook();
    }
}

bool Connection::Await(const bool& done, std::chrono::milliseconds limit) {
    return WaitFor(done, limit, m_timing.idleSlice, [&] {
        Close();
        Finish(done);
    });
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
