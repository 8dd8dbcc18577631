#include "sending/net/Connection.h"
#include "sending/net/SocketErrorNumber.h"
#include "tests/sending/StepClock.h"
#include "tests/support/LoopbackServer.h"

#include <asio.hpp>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace httpsms {
namespace {

using std::chrono::milliseconds;

ConnectionTiming ShortTiming() {
    ConnectionTiming timing;
    timing.connectTimeout = milliseconds(300);
    timing.connectSlice = milliseconds(20);
    timing.idleSlice = milliseconds(20);
    timing.writeTimeout = milliseconds(300);
    return timing;
}

Text FailureOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Failure& failure) {
        return failure.Message();
    }
    return "";
}

// A listener that never accepts and whose queue is full, so that a further
// connection attempt gets no answer and hangs until its limit. The fillers'
// connects are started and never waited for.
class FullListener {
  public:
    FullListener() {
        m_listener.open(asio::ip::tcp::v4());
        m_listener.bind({asio::ip::address_v4::loopback(), 0});
        m_listener.listen(0);
        for (int i = 0; i < 3; ++i) {
            asio::ip::tcp::socket& filler = m_fillers.emplace_back(m_io);
            filler.async_connect(m_listener.local_endpoint(), [](const asio::error_code&) {});
        }
    }
    int Port() const { return m_listener.local_endpoint().port(); }

  private:
    asio::io_context m_io;
    asio::ip::tcp::acceptor m_listener{m_io};
    std::deque<asio::ip::tcp::socket> m_fillers;
};

TEST(ConnectionTest, WritesAndReadsOverLoopback) {
    LoopbackServer server({ScriptedExchange("HTTP/1.1 200 OK\r\n\r\nhi", AfterSend::Close)});
    Connection connection(ShortTiming(), nullptr);
    connection.Open("127.0.0.1", server.Port());
    EXPECT_TRUE(connection.IsOpen());
    connection.Write("GET / HTTP/1.1\r\n\r\n");
    Text received;
    while (connection.ReadSome(received, 4096, milliseconds(2000))) {
    }
    EXPECT_EQ(received, "HTTP/1.1 200 OK\r\n\r\nhi");
    EXPECT_FALSE(connection.IsOpen()) << "the peer's close must be noticed";
    EXPECT_EQ(server.Requests(), (std::vector<Text>{"GET / HTTP/1.1\r\n\r\n"}));
}

// A lookup that answers only when the test lets it: until then the wait for
// it is a wait like any other. Shared with the lookup's thread, which may
// outlive the test.
class HeldLookup {
  public:
    NameLookup Function() const {
        return [state = m_state](const Text& host) -> std::optional<asio::ip::address_v4> {
            std::unique_lock lock(state->mutex);
            state->changed.wait(lock, [&] { return state->released; });
            if (host == "gateway.test") {
                return asio::ip::address_v4::loopback();
            }
            return std::nullopt;
        };
    }
    void Release() const {
        const std::lock_guard lock(m_state->mutex);
        m_state->released = true;
        m_state->changed.notify_all();
    }
    ~HeldLookup() { Release(); }

  private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool released = false;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

TEST(ConnectionTest, LooksNamesUpAndReportsWhatFails) {
    LoopbackServer server;
    const HeldLookup answering;
    answering.Release();
    Connection named(ShortTiming(), nullptr, answering.Function());
    named.Open("gateway.test", server.Port());
    EXPECT_TRUE(named.IsOpen());
    Connection system(ShortTiming(), nullptr);
    system.Open("localhost", server.Port());
    EXPECT_TRUE(system.IsOpen());

    const int closedPort = UnusedLoopbackPort();
    const std::pair<Text, int> failing[] = {
        {"no-such-gateway.test", 80},
        {"127.0.0.1", closedPort},
        {"127.0.0.1", 0},
        {"127.0.0.1", -1},
        {"127.0.0.1", 70000},
        {"127.0.0.1", 65536 + server.Port()}, // must not wrap onto the listening port
    };
    const Text expected[] = {SocketErrorMessage(11001), SocketErrorMessage(10061),
                             SocketErrorMessage(10049), SocketErrorMessage(10049),
                             SocketErrorMessage(10049), SocketErrorMessage(10049)};
    for (std::size_t i = 0; i < std::size(failing); ++i) {
        Connection connection(ShortTiming(), nullptr, answering.Function());
        EXPECT_EQ(FailureOf([&] { connection.Open(failing[i].first, failing[i].second); }),
                  expected[i])
            << failing[i].first << ":" << failing[i].second;
        EXPECT_FALSE(connection.IsOpen());
    }
}

// Each row opens one connection on the same Connection, after moving its
// clock on by `later`, and says how many lookups have been made by then.
TEST(ConnectionTest, ReusesTheLastAnswerUntilItAgesOrItsConnectFails) {
    LoopbackServer server;
    const int closedPort = UnusedLoopbackPort();
    const auto lookups = std::make_shared<std::atomic<int>>(0);
    const NameLookup counting = [lookups](const Text&) -> std::optional<asio::ip::address_v4> {
        ++*lookups;
        return asio::ip::address_v4::loopback();
    };
    auto now = std::chrono::steady_clock::time_point{};
    ConnectionTiming timing = ShortTiming();
    timing.answerLifetime = milliseconds(1000);
    timing.clock = [&now] { return now; };
    Connection connection(timing, nullptr, counting);
    struct Row {
        const char* what;
        milliseconds later;
        Text host;
        bool refused;
        int lookupsAfter;
    };
    const Row rows[] = {
        {"the first opening asks", milliseconds(0), "gateway.test", false, 1},
        {"a young answer serves", milliseconds(999), "gateway.test", false, 1},
        {"an aged one does not", milliseconds(1000), "gateway.test", false, 2},
        {"another name asks", milliseconds(0), "other.test", false, 3},
        {"and takes the place of the first", milliseconds(0), "gateway.test", false, 4},
        {"a refused connect is tried on the young answer", milliseconds(0), "gateway.test", true,
         4},
        {"and makes the next opening ask", milliseconds(0), "gateway.test", false, 5},
        {"an IP address asks nobody", milliseconds(0), "127.0.0.1", false, 5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        now += row.later;
        const Text failure =
            FailureOf([&] { connection.Open(row.host, row.refused ? closedPort : server.Port()); });
        EXPECT_EQ(failure, row.refused ? SocketErrorMessage(10061) : "");
        EXPECT_EQ(*lookups, row.lookupsAfter);
        connection.Close();
    }
}

// A resolver that never answers holds neither the hook nor a cancel, and
// the lookup counts toward the connect limit.
TEST(ConnectionTest, ALookupThatNeverAnswersIsAWaitLikeAnyOther) {
    LoopbackServer server;
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancel" : "connect limit");
        StepClock clock(milliseconds(10));
        ConnectionTiming timing = ShortTiming();
        timing.connectSlice = milliseconds(1);
        timing.clock = clock.Function();
        const HeldLookup silent;
        Connection* target = nullptr;
        int calls = 0;
        Connection connection(
            timing,
            [&] {
                if (++calls == 3 && cancel) {
                    target->Cancel();
                }
            },
            silent.Function());
        target = &connection;
        EXPECT_EQ(FailureOf([&] { connection.Open("gateway.test", server.Port()); }),
                  cancel ? SocketErrorMessage(10004) : "Connect timed out.");
        EXPECT_GE(calls, 3);
        if (cancel) {
            EXPECT_EQ(calls, 3) << "the cancel takes effect at once";
        }
        EXPECT_FALSE(connection.IsOpen());
    }
    EXPECT_EQ(server.ConnectionCount(), 0u);
}

// Lookups run one after another on one thread, off the waiting one, for as
// long as none is given up; a lookup that never answers keeps its thread,
// and the next lookup is not held behind it. Once the connection is gone
// no thread is left holding the lookup.
TEST(ConnectionTest, LookupsShareAThreadUntilOneIsGivenUp) {
    LoopbackServer server;
    const HeldLookup stuck;
    // For each lookup, its thread and how many lookups that thread has made
    // (a thread's id may be reused once it has ended; its count may not).
    struct Seen {
        std::mutex mutex;
        std::vector<std::pair<std::thread::id, int>> lookups;
    };
    auto seen = std::make_shared<Seen>();
    const NameLookup held = stuck.Function();
    NameLookup lookup = [seen, held](const Text& host) -> std::optional<asio::ip::address_v4> {
        if (host == "stuck.test") {
            return held("gateway.test");
        }
        thread_local int madeHere = 0;
        const std::lock_guard lock(seen->mutex);
        seen->lookups.emplace_back(std::this_thread::get_id(), ++madeHere);
        return asio::ip::address_v4::loopback();
    };
    const std::weak_ptr<Seen> watched = seen;
    {
        StepClock clock(milliseconds(10));
        ConnectionTiming timing = ShortTiming();
        timing.connectSlice = milliseconds(1);
        timing.clock = clock.Function();
        Connection connection(timing, nullptr, std::move(lookup));
        for (const Text host : {"first.test", "second.test"}) {
            connection.Open(host, server.Port());
            connection.Close();
        }
        EXPECT_EQ(FailureOf([&] { connection.Open("stuck.test", server.Port()); }),
                  "Connect timed out.");
        connection.Open("third.test", server.Port());
        EXPECT_TRUE(connection.IsOpen());
        const std::lock_guard lock(seen->mutex);
        ASSERT_EQ(seen->lookups.size(), 3u);
        EXPECT_NE(seen->lookups[0].first, std::this_thread::get_id());
        EXPECT_EQ(seen->lookups[1].second, 2) << "a thread for each lookup";
        EXPECT_EQ(seen->lookups[2].second, 1) << "held behind the stuck lookup";
    }
    seen.reset();
    stuck.Release();
    // Both threads end on their own: the idle one once let go, the stuck
    // one once its lookup returns.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!watched.expired() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(milliseconds(1));
    }
    EXPECT_TRUE(watched.expired()) << "a lookup thread outlived its connection";
}

// The limits are the real 30 s ones and pass on a clock that moves a second
// at every reading, so each wait ends after about 15 slices of 5 ms.
TEST(ConnectionTest, WaitsCallTheHookEverySliceAndEndAtTheirLimit) {
    StepClock clock(milliseconds(1000));
    ConnectionTiming timing;
    timing.connectSlice = milliseconds(5);
    timing.idleSlice = milliseconds(5);
    timing.clock = clock.Function();

    FullListener hanging;
    int connectSlices = 0;
    Connection connecting(timing, [&] { ++connectSlices; });
    StepClock::TimePoint start = clock.Now();
    EXPECT_EQ(FailureOf([&] { connecting.Open("127.0.0.1", hanging.Port()); }),
              "Connect timed out.");
    EXPECT_GE(clock.Peek() - start, timing.connectTimeout);
    EXPECT_LE(clock.Peek() - start, timing.connectTimeout + milliseconds(4000));
    EXPECT_GE(connectSlices, 10);
    EXPECT_FALSE(connecting.IsOpen());

    LoopbackServer server({ScriptedExchange("", AfterSend::StaySilent)});
    int readSlices = 0;
    Connection reading(timing, [&] { ++readSlices; });
    reading.Open("127.0.0.1", server.Port());
    Text received = "kept";
    start = clock.Now();
    EXPECT_EQ(FailureOf([&] { reading.ReadSome(received, 4096, milliseconds(30000)); }),
              "Read Timeout");
    EXPECT_GE(clock.Peek() - start, milliseconds(30000));
    EXPECT_LE(clock.Peek() - start, milliseconds(34000));
    EXPECT_EQ(received, "kept");
    EXPECT_GE(readSlices, 10);
    EXPECT_TRUE(reading.IsOpen()) << "a timeout leaves the connection to the caller";
    EXPECT_FALSE(reading.LostBySocketError());
}

// The largest stretch of the clock's time between two hook calls, counted
// from the connection's opening to the end of the reads.
class HookGaps {
  public:
    explicit HookGaps(StepClock& clock) : m_clock(clock), m_last(clock.Peek()) {}
    void Called() {
        m_largest = std::max(m_largest, m_clock.Peek() - m_last);
        m_last = m_clock.Peek();
        ++m_calls;
    }
    std::chrono::steady_clock::duration Largest() const {
        return std::max(m_largest, m_clock.Peek() - m_last);
    }
    int Calls() const { return m_calls; }

  private:
    StepClock& m_clock;
    StepClock::TimePoint m_last;
    std::chrono::steady_clock::duration m_largest{};
    int m_calls = 0;
};

TEST(ConnectionTest, TheHookKeepsRunningWhileDataKeepsComing) {
    // Every read finds data, so no slice ever ends idle.
    LoopbackServer server({ScriptedExchange(Text(2 * 1024 * 1024, 'x'), AfterSend::Close)});
    StepClock clock(milliseconds(1));
    ConnectionTiming timing = ShortTiming();
    timing.clock = clock.Function();
    HookGaps gaps(clock);
    Connection connection(timing, [&] { gaps.Called(); });
    connection.Open("127.0.0.1", server.Port());
    connection.Write("GET / HTTP/1.1\r\n\r\n");
    Text received;
    while (connection.ReadSome(received, 4096, milliseconds(30000))) {
    }
    EXPECT_EQ(received.size(), 2u * 1024 * 1024);
    EXPECT_GE(gaps.Calls(), 10);
    // One slice, and the few readings a read makes past its end.
    EXPECT_LE(gaps.Largest(), timing.idleSlice + milliseconds(4));
}

TEST(ConnectionTest, NoStreamOfDataOutlastsTheTotalLimit) {
    ScriptedExchange endless;
    endless.pieces = {{Text(16 * 1024 * 1024, 'x'), {}}};
    endless.readRequestFirst = false;
    LoopbackServer server({endless});
    StepClock clock(milliseconds(1));
    ConnectionTiming timing = ShortTiming();
    timing.clock = clock.Function();
    timing.totalTimeout = milliseconds(500);
    Connection connection(timing, nullptr);
    const StepClock::TimePoint opened = clock.Peek();
    connection.Open("127.0.0.1", server.Port());
    Text received;
    const Text failure = FailureOf([&] {
        while (connection.ReadSome(received, 4096, milliseconds(30000))) {
        }
    });
    EXPECT_EQ(failure, "Read Timeout");
    EXPECT_GT(received.size(), 0u);
    EXPECT_LT(received.size(), 16u * 1024 * 1024);
    EXPECT_GE(clock.Peek() - opened, timing.totalTimeout);
    EXPECT_LE(clock.Peek() - opened, timing.totalTimeout + milliseconds(4));
}

TEST(ConnectionTest, ALastSliceUnderAMillisecondDoesNotSpin) {
    // The whole wait is one slice on the real clock; cut to 0 ms at its end
    // it would return at once and call the hook until the limit passed.
    LoopbackServer server({ScriptedExchange("", AfterSend::StaySilent)});
    ConnectionTiming timing = ShortTiming();
    timing.idleSlice = milliseconds(1000);
    int calls = 0;
    Connection connection(timing, [&] { ++calls; });
    connection.Open("127.0.0.1", server.Port());
    Text received;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(FailureOf([&] { connection.ReadSome(received, 4096, milliseconds(5)); }),
                  "Read Timeout");
    }
    EXPECT_LE(calls, 3);
}

TEST(ConnectionTest, CancelFromTheHookInterruptsTheWait) {
    const Text interrupted = SocketErrorMessage(10004);
    FullListener hanging;
    Connection* target = nullptr;
    auto cancelAtOnce = [&] { target->Cancel(); };

    Connection connecting(ShortTiming(), cancelAtOnce);
    target = &connecting;
    EXPECT_EQ(FailureOf([&] { connecting.Open("127.0.0.1", hanging.Port()); }), interrupted);

    LoopbackServer server({ScriptedExchange("", AfterSend::StaySilent)});
    Connection reading(ShortTiming(), cancelAtOnce);
    target = &reading;
    reading.Open("127.0.0.1", server.Port());
    Text received;
    EXPECT_EQ(FailureOf([&] { reading.ReadSome(received, 4096, milliseconds(5000)); }),
              interrupted);
    EXPECT_TRUE(received.empty());
    EXPECT_FALSE(reading.LostBySocketError());
}

TEST(ConnectionTest, APeerThatResetsGivesSocketErrorsNotASignal) {
    LoopbackServer server;
    ScriptedExchange reset("HTTP/1.1 407 Proxy Authentication Required\r\n\r\n", AfterSend::Reset);
    reset.readRequestFirst = false;
    // Late enough that the client has seen its connect complete: a reset
    // before that would make the connect itself fail.
    reset.pieces[0].delayBefore = milliseconds(20);
    server.Add(reset);
    Connection connection(ShortTiming(), nullptr);
    connection.Open("127.0.0.1", server.Port());
    const Text chunk(65536, 'x');
    Text failure;
    for (int i = 0; i < 100 && failure.empty(); ++i) {
        failure = FailureOf([&] { connection.Write(chunk); });
    }
    EXPECT_EQ(failure, SocketErrorMessage(10054));
    // What the peer said before its reset can still be read.
    Text received;
    EXPECT_TRUE(connection.ReadSome(received, 4096, milliseconds(2000)));
    EXPECT_EQ(received, "HTTP/1.1 407 Proxy Authentication Required\r\n\r\n");
    EXPECT_FALSE(connection.LostBySocketError()) << "a failed write leaves the reads to judge";
}

TEST(ConnectionTest, AResetReadIsKnownAsALostConnectionUntilTheNextOpening) {
    // The reset waits for a request, so it cannot overtake the connect.
    LoopbackServer server(
        {ScriptedExchange("", AfterSend::Reset), ScriptedExchange("", AfterSend::StaySilent)});
    Connection connection(ShortTiming(), nullptr);
    connection.Open("127.0.0.1", server.Port());
    connection.Write("GET / HTTP/1.1\r\n\r\n");
    Text received;
    EXPECT_EQ(FailureOf([&] { connection.ReadSome(received, 4096, milliseconds(2000)); }),
              SocketErrorMessage(10054));
    EXPECT_TRUE(connection.LostBySocketError());
    connection.Close();
    connection.Open("127.0.0.1", server.Port());
    EXPECT_FALSE(connection.LostBySocketError());
}

} // namespace
} // namespace httpsms
