#pragma once
// One TCP connection to the gateway or the proxy, with every wait cut into
// slices so that the idle hook keeps the window serviced and a cancel takes
// effect within one slice.

#include "sending/Failure.h"
#include "sending/Text.h"
#include "sending/TimeLimits.h"
#include "sending/http/Transport.h"
#include "sending/net/NameLookup.h"

#include <asio.hpp>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace httpsms {

using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;

struct ConnectionTiming {
    std::chrono::milliseconds connectTimeout = limits::kConnect;
    std::chrono::milliseconds connectSlice = limits::kConnectSlice;
    // Also the longest the hook waits while data keeps coming.
    std::chrono::milliseconds idleSlice = limits::kIdleSlice;
    std::chrono::milliseconds writeTimeout = limits::kRead;
    // Every wait after an Open began ends by then, however much data comes,
    // with "Read Timeout".
    std::chrono::milliseconds totalTimeout = limits::kPost;
    // How long the answer of a lookup serves the openings after it (a send
    // run opens one every few seconds), so that they do not wait for the
    // resolver and its thread each time.
    std::chrono::milliseconds answerLifetime{60000};
    // Where the waits read the time; tests move it on themselves.
    SteadyClock clock = [] { return std::chrono::steady_clock::now(); };
};

class Connection : public Transport {
  public:
    Connection(ConnectionTiming timing, std::function<void()> idleHook,
               NameLookup lookup = LookUpSystemName);
    ~Connection() override;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // A dotted IPv4 host is used as it is; any other name is looked up and
    // its first IPv4 address taken, unless the last lookup was for the same
    // name less than answerLifetime ago and no connect to its answer has
    // failed since. The lookup and the connect together end
    // within the connect limit ("Connect timed out."), and both wait like
    // every other wait. A port outside 1 to 65535 is refused before anything
    // is tried, never truncated to some other port. Throws Failure. May be
    // called again after Close: each opening starts afresh, neither cancelled
    // nor closed by the peer, and starts the total limit. Nothing is left
    // open after a failure.
    void Open(const Text& host, int port);

    // Throws Failure with the socket error; a peer that reset the connection
    // never raises a signal.
    void Write(std::string_view bytes) override;

    bool ReadSome(std::string& into, std::size_t limit, std::chrono::milliseconds timeout) override;

    // Makes the wait in progress (or the next one) fail with socket error
    // 10004. Meant for the idle hook, which runs on the waiting thread.
    void Cancel();

    bool IsOpen() const override;
    bool LostBySocketError() const override;
    void Close() override;

    // For a layer spoken over this connection (TLS): the socket its
    // operations run on, and the wait that runs them. Await runs the
    // operation in progress until its handler has set `done`, with the idle
    // hook, the cancel and the total limit of every other wait; when `limit`
    // passes first it gives false. A wait that does not end with `done`
    // closes the connection and runs the handler before it returns or
    // throws, so a layer given up on never speaks on it again.
    asio::ip::tcp::socket& Socket() { return m_socket; }
    const ConnectionTiming& Timing() const { return m_timing; }
    bool Await(const bool& done, std::chrono::milliseconds limit);
    // Room to read up to `size` bytes into, kept from read to read for the
    // connection's life: a string grown for every read would be filled with
    // zeros first, 16 KiB a read.
    char* ReadRoom(std::size_t size);

  private:
    struct LookupThread;
    static void RunLookups(const std::shared_ptr<LookupThread>& thread);
    asio::ip::address_v4 Resolve(const Text& host, std::chrono::milliseconds limit);
    // Runs the io_context until `done`, calling the hook after every slice
    // that ends without it, and after one that ends with it when the hook
    // last ran an idle slice ago or more. False when `limit` passed first.
    // Throws the interrupted-call error once cancelled, "Read Timeout" once
    // the total limit has passed, and whatever the hook throws. Whenever it
    // does not end with `done` it calls `abandon` first, which must leave
    // nothing pending that refers to the waiting caller's frame.
    bool WaitFor(const bool& done, std::chrono::milliseconds limit, std::chrono::milliseconds slice,
                 const std::function<void()>& abandon);
    bool WaitInSlices(const bool& done, std::chrono::milliseconds limit,
                      std::chrono::milliseconds slice);
    void CallHook(std::chrono::steady_clock::time_point now);
    // Cancels the socket's pending operations and runs their handlers.
    void AbandonPending(const bool& done);
    // Runs handlers, without the hook and without a limit, until `done`:
    // for an operation that the closed or cancelled socket has ended.
    void Finish(const bool& done);
    void ReleaseLookupThread();

    ConnectionTiming m_timing;
    std::function<void()> m_idleHook;
    NameLookup m_lookup;
    // Started at the first name to look up and kept for the next: a thread
    // started for each lookup cost more than the lookup itself (a name from
    // the hosts file). Let go when a wait gives up on its lookup, which may
    // hold it for good.
    std::shared_ptr<LookupThread> m_lookupThread;
    asio::io_context m_io;
    asio::ip::tcp::socket m_socket;
    std::vector<char> m_room;
    std::atomic<bool> m_cancelled{false};
    bool m_peerClosed = false;
    bool m_lostBySocketError = false;
    std::chrono::steady_clock::time_point m_totalDeadline;
    std::chrono::steady_clock::time_point m_lastHook;
    struct Answer {
        Text host;
        asio::ip::address_v4 address;
        std::chrono::steady_clock::time_point askedAt;
    };
    std::optional<Answer> m_lastAnswer;
};

} // namespace httpsms
