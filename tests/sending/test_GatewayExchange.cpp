#include "sending/GatewayExchange.h"
#include "sending/net/NetworkDialer.h"
#include "sending/net/NetworkDialing.h"
#include "sending/net/SocketErrorNumber.h"
#include "tests/sending/InMemoryExchange.h"
#include "tests/sending/ScriptedDialer.h"
#include "tests/sending/StepClock.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/PostOutcome.h"

#include <gtest/gtest.h>

namespace httpsms {
namespace {

using std::chrono::milliseconds;

// Obviously fake credentials; request bytes holding them are compared with
// EXPECT_TRUE so that a failing check never prints them.
const Text kUser = "demo user";
const Text kPassword = "fake&pw";
const Text kNumber = "0912345678";
const Text kMessage = "Hi 1+1";
const Text kBody = "CID=demo+user&CPW=fake%26pw&N=0912345678&M=Hi+1%2B1";

const PostInput kDemo{kUser, kPassword, kNumber, kMessage};

// A reply over a real socket, for the rows whose subject is the network.
ScriptedExchange Served(Text bytes, AfterSend after = AfterSend::KeepOpen) {
    return ScriptedExchange(std::move(bytes), after);
}

// A reply played in memory; the peer stays unless told otherwise.
TransportScript Reply(Text bytes, Then then = Then::KeepOpen) {
    return Replying(std::move(bytes), then);
}

struct ReplyCase {
    const char* name;
    TransportScript script;
    Text failure; // empty: success
    Text replyText;
    bool connectionOpen;
    // Short of a success read whole or a client error, the gateway may still
    // have the message.
    PostProgress progress = PostProgress::Answered;
};

std::vector<ReplyCase> ReplyCases() {
    const Text kReadTimeout = "Read Timeout";
    return {
        {"200 with length", Reply("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n0:OK!"), "", "0:OK!",
         true},
        {"connection close in any case",
         Reply("HTTP/1.1 200 OK\r\nConnection:  cLoSe \r\nContent-Length: 2\r\n\r\nok"), "", "ok",
         false},
        {"proxy-connection close",
         Reply("HTTP/1.1 200 OK\r\nProxy-Connection: close\r\nContent-Length: 2\r\n\r\nok"), "",
         "ok", false},
        {"connection keep-alive",
         Reply("HTTP/1.1 200 OK\r\nConnection: keep-alive\r\nContent-Length: 2\r\n\r\nok"), "",
         "ok", true},
        {"204 body is not read", Reply("HTTP/1.1 204 No Content\r\n\r\nstray bytes"), "", "", true},
        {"302 is never followed",
         Reply("HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:1/x\r\nContent-Length: 3\r\n\r\n"
               "abc"),
         "HTTP/1.1 302 Found", "", true, PostProgress::RequestWritten},
        {"200 with location fails",
         Reply("HTTP/1.1 200 OK\r\nLocation: /elsewhere\r\nContent-Length: 2\r\n\r\nok"),
         "HTTP/1.1 200 OK", "", true, PostProgress::RequestWritten},
        {"201 with location fails",
         Reply("HTTP/1.1 201 Created\r\nLocation: /sms/17\r\nContent-Length: 1\r\n\r\n0"),
         "HTTP/1.1 201 Created", "", true, PostProgress::RequestWritten},
        {"201 without location", Reply("HTTP/1.1 201 Created\r\nContent-Length: 4\r\n\r\n0:ok"), "",
         "0:ok", true},
        {"empty location is no location",
         Reply("HTTP/1.1 200 OK\r\nLocation:  \r\nContent-Length: 2\r\n\r\nok"), "", "ok", true},
        {"100 then 200",
         Reply("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nsent"), "",
         "sent", true},
        {"stray line break before the final status line",
         Reply("HTTP/1.1 100 Continue\r\n\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n0:ok"),
         "", "0:ok", true},
        {"chunked not last: until close",
         Reply("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked, deflate\r\n\r\n2\r\nok\r\n0\r\n\r\n",
               Then::Close),
         "", "2\r\nok\r\n0\r\n\r\n", false},
        {"identity after chunked: until close",
         Reply("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: identity\r\n"
               "\r\n2\r\nok\r\n0\r\n\r\n",
               Then::Close),
         "", "2\r\nok\r\n0\r\n\r\n", false},
        {"404 with body", Reply("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot here!"),
         "HTTP/1.1 404 Not Found", "", true},
        {"400 with its head cut", Reply("HTTP/1.1 400 Bad\r\nContent-Le", Then::Close),
         "HTTP/1.1 400 Bad", "", false},
        {"101 ends with its head, the peer still there",
         Reply("HTTP/1.1 101 Switching Protocols\r\nUpgrade: x\r\n\r\nother protocol"),
         "HTTP/1.1 101 Switching Protocols", "", true, PostProgress::RequestWritten},
        {"a proxy's 504 after forwarding",
         Reply("HTTP/1.1 504 Gateway Timeout\r\nContent-Length: 0\r\n\r\n"),
         "HTTP/1.1 504 Gateway Timeout", "", true, PostProgress::RequestWritten},
        {"no status code", Reply("I am no HTTP server\r\n\r\n", Then::Close), "I am no HTTP server",
         "", false, PostProgress::RequestWritten},
        {"status line cut inside the code", Reply("HTTP/1.1 20", Then::Close), "HTTP/1.1 20", "",
         false, PostProgress::RequestWritten},
        {"status line cut after the code", Reply("HTTP/1.1 200", Then::Close),
         "Undefined situation", "", false, PostProgress::RequestWritten},
        {"4xx status line cut before its end", Reply("HTTP/1.1 404 Not", Then::Close),
         "HTTP/1.1 404 Not", "", false, PostProgress::RequestWritten},
        {"length 10, closed after 4",
         Reply("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabcd", Then::Close), "", "abcd",
         false},
        {"until close", Reply("HTTP/1.1 200 OK\r\n\r\nline 1\r\nline 2", Then::Close), "",
         "line 1\r\nline 2", false},
        {"closed inside a success head",
         Reply("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n", Then::Close), "Undefined situation", "",
         false, PostProgress::RequestWritten},
        {"closed inside a failure head",
         Reply("HTTP/1.1 503 Busy\r\nContent-Length: 2\r\n", Then::Close), "HTTP/1.1 503 Busy", "",
         false, PostProgress::RequestWritten},
        {"closed before a status line", Reply("", Then::Close), "Connection Closed Gracefully.", "",
         false, PostProgress::RequestWritten},
        {"reset inside a success body",
         Reply("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", Then::Reset),
         SocketErrorMessage(10054), "abc", false, PostProgress::RequestWritten},
    };
}

TEST(GatewayExchangeTest, TurnsEveryKindOfReplyIntoReplyTextOrFailure) {
    for (const ReplyCase& c : ReplyCases()) {
        SCOPED_TRACE(c.name);
        InMemoryExchange memory({c.script});
        GatewayExchange& exchange = memory.Exchange();
        const PostOutcome outcome = Post(exchange, kDemo);
        EXPECT_EQ(outcome.failure, c.failure);
        EXPECT_EQ(outcome.replyText, c.replyText);
        EXPECT_EQ(exchange.ConnectionOpen(), c.connectionOpen);
        EXPECT_EQ(exchange.LastPostProgress(), c.progress);
        exchange.DropConnection();
        EXPECT_FALSE(exchange.ConnectionOpen());
        EXPECT_EQ(memory.Dialer().DialCount(), 1u) << "nothing is retried or followed";
    }
}

// The limits are the real ones, 30 s for a read and 2 s for a failure body,
// kept by the connection's own waits over a real socket, and pass on an
// injected clock that moves a second at every reading: a row
// ends after at most 15 slices of 10 ms instead of half a minute, and the
// clock shows which limit ended it.
TEST(GatewayExchangeTest, TimeLimitsPassOnTheInjectedClock) {
    const ExchangeSettings defaults;
    struct LimitCase {
        const char* name;
        ScriptedExchange script;
        Text replyText;
        milliseconds limit;
    };
    const LimitCase cases[] = {
        {"silence", Served(""), "", defaults.readTimeout},
        {"no end and kept open", Served("HTTP/1.1 200 OK\r\n\r\npart"), "part",
         defaults.readTimeout},
        {"failure body times out",
         Served("HTTP/1.1 500 Internal Server Error\r\nContent-Length: 10\r\n\r\nabc"), "",
         defaults.failureBodyTimeout},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server({c.script});
        StepClock clock(milliseconds(1000));
        ExchangeSettings settings;
        settings.sendAddress = server.Url("/send");
        settings.idleSlice = milliseconds(10);
        settings.connectSlice = milliseconds(10);
        settings.clock = clock.Function();
        GatewayExchange exchange = MakeNetworkExchange(settings);
        const StepClock::TimePoint start = clock.Now();
        const PostOutcome outcome = Post(exchange, kDemo);
        EXPECT_EQ(outcome.failure, "Read Timeout");
        EXPECT_EQ(outcome.replyText, c.replyText);
        EXPECT_TRUE(exchange.ConnectionOpen());
        // The connect, the write and the head take a dozen readings besides:
        // still well apart from the other limit.
        EXPECT_GE(clock.Peek() - start, c.limit);
        EXPECT_LE(clock.Peek() - start, c.limit + milliseconds(20000));
    }
}

TEST(GatewayExchangeTest, DirectRequestBytes) {
    InMemoryExchange memory({Reply("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n")},
                            ShortLimits("http://gateway.test:8080/api/send?v=1"));
    GatewayExchange& exchange = memory.Exchange();
    EXPECT_FALSE(exchange.ConnectionOpen());
    exchange.DropConnection();
    EXPECT_EQ(Post(exchange, kDemo).failure, "");
    const Text expected = "POST /api/send?v=1 HTTP/1.1\r\n"
                          "Content-Type: application/x-www-form-urlencoded\r\n"
                          "Content-Length: " +
                          std::to_string(kBody.size()) +
                          "\r\n"
                          "Host: gateway.test:8080\r\n"
                          "Accept: text/html, */*\r\n"
                          "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
                          "\r\n" +
                          kBody;
    ASSERT_EQ(memory.Dialer().Written().size(), 1u);
    EXPECT_TRUE(memory.Dialer().Written()[0] == expected);
}

// Where the connection goes is the subject: the proxy's port on a real
// socket, and no name of the gateway looked up.
TEST(GatewayExchangeTest, ThroughAProxy) {
    const Text ok = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
    LoopbackServer proxy({Served(ok), Served(ok), Served(ok)});
    // The gateway's name is never resolved: only the proxy is connected to.
    GatewayExchange exchange =
        MakeNetworkExchange(ShortLimits("http://sms.korvane.invalid/api/send"));
    const Text head = "POST http://sms.korvane.invalid:80/api/send HTTP/1.1\r\n"
                      "Content-Type: application/x-www-form-urlencoded\r\n"
                      "Content-Length: " +
                      std::to_string(kBody.size()) +
                      "\r\n"
                      "Host: sms.korvane.invalid\r\n"
                      "Accept: text/html, */*\r\n"
                      "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n";
    const Text credentials = "Proxy-Authorization: Basic cHJveHktdXNlcjpmYWtlLXByb3h5LXB3\r\n";

    exchange.ApplyProxy("127.0.0.1", proxy.Port(), "", "fake-proxy-pw");
    EXPECT_EQ(Post(exchange, kDemo).replyText, "ok");
    exchange.ApplyProxy("127.0.0.1", proxy.Port(), "proxy-user", "fake-proxy-pw");
    EXPECT_EQ(Post(exchange, kDemo).replyText, "ok");
    EXPECT_EQ(Post(exchange, kDemo).replyText, "ok");

    const std::vector<Text> requests = proxy.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_TRUE(requests[0] == head + "\r\n" + kBody);
    EXPECT_TRUE(requests[1] == head + credentials + "\r\n" + kBody);
    EXPECT_TRUE(requests[2] == head + credentials + "\r\n" + kBody);
}

TEST(GatewayExchangeTest, EveryPostOpensANewConnection) {
    const Text ok = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n";
    InMemoryExchange memory(
        {Reply(ok + "first"), Reply("HTTP/1.1 404 Not Found\r\n\r\n", Then::Close)});
    GatewayExchange& exchange = memory.Exchange();
    EXPECT_EQ(Post(exchange, kDemo).replyText, "first");
    EXPECT_TRUE(exchange.ConnectionOpen());
    const PostOutcome second = Post(exchange, kDemo);
    EXPECT_EQ(second.failure, "HTTP/1.1 404 Not Found");
    EXPECT_EQ(second.replyText, "") << "the first reply must not stay in the reply text";
    EXPECT_EQ(memory.Dialer().DialCount(), 2u);
}

TEST(GatewayExchangeTest, CookiesOfEveryReplyGoBackToTheGateway) {
    InMemoryExchange memory(
        {
            Reply("HTTP/1.1 100 Continue\r\nSet-Cookie: early=1; Path=/\r\n\r\n"
                  "HTTP/1.1 200 OK\r\nSet-Cookie: sid=abc; Path=/\r\nset-cookie2: v2=x; Path=/\r\n"
                  "Content-Length: 2\r\n\r\nok"),
            Reply("HTTP/1.1 404 Not Found\r\nSet-Cookie: late=2; Path=/\r\n"
                  "Content-Length: 0\r\n\r\n"),
            Reply("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"),
        },
        ShortLimits("http://gateway.test/api/send"));
    GatewayExchange& exchange = memory.Exchange();
    EXPECT_EQ(Post(exchange, kDemo).failure, "");
    EXPECT_EQ(Post(exchange, kDemo).failure, "HTTP/1.1 404 Not Found");
    EXPECT_EQ(Post(exchange, kDemo).failure, "");

    const std::vector<Text> requests = memory.Dialer().Written();
    ASSERT_EQ(requests.size(), 3u);
    auto cookieLine = [](const Text& request) {
        const std::size_t start = request.find("\r\nCookie: ");
        return start == Text::npos
                   ? Text()
                   : request.substr(start + 2, request.find("\r\n", start + 2) - start - 2);
    };
    EXPECT_EQ(cookieLine(requests[0]), "");
    EXPECT_EQ(cookieLine(requests[1]), "Cookie: early=1; sid=abc; v2=x");
    EXPECT_EQ(cookieLine(requests[2]), "Cookie: early=1; sid=abc; v2=x; late=2");
    EXPECT_NE(requests[1].find("Cookie: early=1; sid=abc; v2=x\r\n\r\nCID="), Text::npos)
        << "the Cookie line is the last header line";
}

TEST(GatewayExchangeTest, PeersThatCannotBeReached) {
    LoopbackServer server;
    const int closedPort = UnusedLoopbackPort();
    struct PeerCase {
        Text sendAddress;
        Text proxyHost;
        int proxyPort;
        Text failure;
    };
    const PeerCase cases[] = {
        {"http://no-such-gateway.invalid/send", "", 0, SocketErrorMessage(11001)},
        {"http://127.0.0.1:" + std::to_string(closedPort) + "/send", "", 0,
         SocketErrorMessage(10061)},
        {server.Url("/send"), "127.0.0.1", 0, SocketErrorMessage(10049)},
        {server.Url("/send"), "127.0.0.1", 70000, SocketErrorMessage(10049)},
        {server.Url("/send"), "127.0.0.1", 65536 + server.Port(), SocketErrorMessage(10049)},
        {server.Url("/send"), "no-such-proxy.invalid", 8080, SocketErrorMessage(11001)},
    };
    for (const PeerCase& c : cases) {
        SCOPED_TRACE(c.sendAddress + " via " + c.proxyHost + ":" + std::to_string(c.proxyPort));
        const ExchangeSettings settings = ShortLimits(c.sendAddress);
        // Names known to no resolver, without asking one.
        NetworkDialerSettings dialing = DialerSettings(settings);
        dialing.lookup = [](const Text&) { return std::optional<asio::ip::address_v4>(); };
        GatewayExchange exchange(settings, std::make_unique<NetworkDialer>(dialing));
        exchange.ApplyProxy(c.proxyHost, c.proxyPort, "", "");
        const PostOutcome outcome = Post(exchange, kDemo);
        EXPECT_EQ(outcome.failure, c.failure);
        EXPECT_EQ(outcome.replyText, "");
        EXPECT_FALSE(exchange.ConnectionOpen());
        EXPECT_EQ(exchange.LastPostProgress(), PostProgress::NothingSent);
    }
    EXPECT_EQ(server.ConnectionCount(), 0u);
}

TEST(GatewayExchangeTest, AnEndlessChunkNeitherStopsTheHookNorOutlastsThePost) {
    // A chunk of 2^64 - 1 bytes whose data never stops coming.
    const Text endless = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                         "FFFFFFFFFFFFFFFF\r\n" +
                         Text(16 * 1024 * 1024, 'x');
    struct HookCase {
        const char* name;
        int cancelAtCall; // 0: never
        Text failure;
    };
    const HookCase cases[] = {
        {"the post limit ends it", 0, "Read Timeout"},
        {"a cancel from the hook ends it", 3, SocketErrorMessage(10004)},
    };
    for (const HookCase& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server({Served(endless, AfterSend::Close)});
        StepClock clock(milliseconds(1));
        ExchangeSettings settings = ShortLimits(server.Url("/send"));
        settings.clock = clock.Function();
        settings.readTimeout = milliseconds(30000);
        settings.postTimeout = milliseconds(2000);
        GatewayExchange exchange = MakeNetworkExchange(settings);
        int calls = 0;
        exchange.SetIdleHook([&] {
            if (++calls == c.cancelAtCall) {
                exchange.Cancel();
            }
        });
        const PostOutcome outcome = Post(exchange, kDemo);
        EXPECT_EQ(outcome.failure, c.failure);
        // Once every idle slice of 20 ms, give or take the readings of one read.
        EXPECT_GE(calls, c.cancelAtCall == 0 ? 2000 / 25 : c.cancelAtCall);
        EXPECT_FALSE(outcome.replyText.empty());
        EXPECT_EQ(outcome.replyText.find_first_not_of('x'), Text::npos);
    }
}

const Text kRequest = "POST /send HTTP/1.1\r\n"
                      "Content-Type: application/x-www-form-urlencoded\r\n"
                      "Content-Length: " +
                      std::to_string(kBody.size()) +
                      "\r\n"
                      "Host: gateway.test\r\n"
                      "Accept: text/html, */*\r\n"
                      "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
                      "\r\n" +
                      kBody;
const Text kRefusal = "HTTP/1.1 407 Proxy Authentication Required";
const Text kReset = SocketErrorMessage(10054);

// A peer that refuses (a proxy's 407, say) often resets the connection
// while the request is still going out or right after its reply: its status
// line is then the better message. A timeout is still reported as such.
TEST(GatewayExchangeTest, FailuresAroundARefusal) {
    const Text refusal = kRefusal + "\r\nContent-Length: 100\r\n\r\npartial";
    const Text refusalWithoutBody = kRefusal + "\r\nContent-Length: 0\r\n\r\n";
    auto failing = [](TransportScript script, std::optional<std::size_t> read,
                      std::optional<std::size_t> write, Failure failure) {
        script.failAtRead = read;
        script.failAtWrite = write;
        script.failure = std::move(failure);
        return script;
    };
    TransportScript refused;
    refused.dialFailure = Failure::Socket(10061);
    const struct {
        const char* name;
        TransportScript script;
        Text failure;
        bool written;
    } cases[] = {
        {"reset after a refusal", failing(Playing({refusal}), 1, {}, Failure::Socket(10054)),
         kRefusal, true},
        {"timeout after a refusal",
         failing(Playing({refusal}), 1, {}, Failure(ExchangeFailure::ReadTimeout)), "Read Timeout",
         true},
        {"write fails, then the status line",
         failing(Playing({refusalWithoutBody}), {}, 0, Failure::Socket(10054)), kRefusal, false},
        {"write fails, then the peer closes",
         failing(Playing({}, false), {}, 0, Failure::Socket(10054)), kReset, false},
        {"write fails, then silence", failing(Playing({}), {}, 0, Failure::Socket(10054)), kReset,
         false},
        {"connection refused", refused, SocketErrorMessage(10061), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InMemoryExchange memory({c.script});
        const PostOutcome outcome = Post(memory.Exchange(), kDemo);
        EXPECT_EQ(outcome.failure, c.failure);
        EXPECT_EQ(outcome.replyText, "");
        EXPECT_EQ(memory.Dialer().DialCount(), 1u) << "nothing is retried";
        const std::vector<Text> written = memory.Dialer().Written();
        EXPECT_TRUE(written == (c.written              ? std::vector<Text>{kRequest}
                                : c.script.dialFailure ? std::vector<Text>{}
                                                       : std::vector<Text>{""}));
    }
}

TEST(GatewayExchangeTest, AChunkedReplyInPiecesWithSilenceBetween) {
    TransportScript script =
        Playing({"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nab",
                 "c\r\n2\r\nde\r\n0\r\n\r\n"});
    script.idleBeforeRead = 1;
    script.idleSlices = 3;
    InMemoryExchange memory({script});
    int calls = 0;
    memory.Exchange().SetIdleHook([&] { ++calls; });
    const PostOutcome outcome = Post(memory.Exchange(), kDemo);
    EXPECT_EQ(outcome.failure, "");
    EXPECT_EQ(outcome.replyText, "abcde");
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(memory.Exchange().ConnectionOpen());
}

// The idle hook cancels, drops the connection (which cancels, since the
// post is still using it) or posts again (which is refused); the wait in
// progress is given up or goes on, and the next post starts afresh.
TEST(GatewayExchangeTest, WhatTheIdleHookDoesDuringAWait) {
    const Text ok = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
    const Text interrupted = SocketErrorMessage(10004);
    {
        SCOPED_TRACE("cancel");
        ExchangeSettings settings = ShortLimits("http://gateway.test/send");
        settings.readTimeout = milliseconds(5000);
        InMemoryExchange memory({Playing({}), Playing({ok})}, settings);
        GatewayExchange& exchange = memory.Exchange();
        int calls = 0;
        exchange.SetIdleHook([&] {
            if (++calls == 3) {
                exchange.Cancel();
            }
        });
        const PostOutcome cancelled = Post(exchange, kDemo);
        EXPECT_EQ(cancelled.failure, interrupted);
        EXPECT_EQ(cancelled.replyText, "");
        EXPECT_EQ(calls, 3);
        EXPECT_EQ(exchange.LastPostProgress(), PostProgress::RequestWritten);
        exchange.DropConnection();
        exchange.SetIdleHook(nullptr);
        EXPECT_EQ(Post(exchange, kDemo).replyText, "ok");
        EXPECT_EQ(exchange.LastPostProgress(), PostProgress::Answered);
    }
    {
        SCOPED_TRACE("drop the connection");
        InMemoryExchange memory({Playing({})});
        GatewayExchange& exchange = memory.Exchange();
        exchange.SetIdleHook([&] { exchange.DropConnection(); });
        EXPECT_EQ(Post(exchange, kDemo).failure, interrupted);
    }
    {
        SCOPED_TRACE("post again");
        TransportScript late = Playing({ok});
        late.idleBeforeRead = 0;
        late.idleSlices = 2;
        InMemoryExchange memory({late});
        GatewayExchange& exchange = memory.Exchange();
        std::vector<Text> nested;
        exchange.SetIdleHook([&] { nested.push_back(Post(exchange, kDemo).failure); });
        const PostOutcome outer = Post(exchange, kDemo);
        EXPECT_EQ(nested, std::vector<Text>(2, SocketErrorMessage(10037)));
        EXPECT_EQ(outer.failure, "");
        EXPECT_EQ(outer.replyText, "ok");
        EXPECT_EQ(memory.Dialer().DialCount(), 1u);
    }
}

// Every read of a reply fails in turn, fed one byte a read: before the
// final head is whole the failure is the post's; after it, a success reply
// keeps what came of its body and a refusal gives its status line, unless
// the failure was a timeout.
TEST(GatewayExchangeTest, AFailureAtEveryRead) {
    const struct {
        const char* name;
        Text reply;
        Text body; // empty: the reply is a refusal, and this its status line
        Text statusLine;
    } replies[] = {
        {"length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n0:OK!", "0:OK!", ""},
        {"chunked",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\n0:O\r\n2\r\nK!\r\n0\r\n\r\n",
         "0:OK!", ""},
        {"interim, then length",
         "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", "ok", ""},
        {"refusal", "HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nno!", "",
         "HTTP/1.1 404 Not Found"},
    };
    const Failure failures[] = {Failure::Socket(10054), Failure(ExchangeFailure::ReadTimeout)};
    for (const auto& r : replies) {
        const std::size_t headEnd = r.reply.find("\r\n\r\n", r.reply.rfind("HTTP/1.1 ")) + 4;
        std::vector<Text> bytes;
        for (const char byte : r.reply) {
            bytes.emplace_back(1, byte);
        }
        for (const Failure& failure : failures) {
            for (std::size_t read = 0; read <= r.reply.size(); ++read) {
                SCOPED_TRACE(std::string(r.name) + ", " + failure.Message() + " at read " +
                             std::to_string(read));
                TransportScript script = Playing(bytes);
                script.failAtRead = read;
                script.failure = failure;
                InMemoryExchange memory({script});
                const PostOutcome outcome = Post(memory.Exchange(), kDemo);
                const bool whole = read == r.reply.size();
                const bool refusal = r.body.empty();
                const Text expected =
                    whole ? r.statusLine
                    : read >= headEnd && refusal && failure.Kind() == FailureKind::Socket
                        ? r.statusLine
                        : failure.Message();
                EXPECT_EQ(outcome.failure, expected);
                EXPECT_TRUE(r.body.starts_with(outcome.replyText)) << outcome.replyText;
                if (whole) {
                    EXPECT_EQ(outcome.replyText, r.body);
                }
            }
        }
    }
}

} // namespace
} // namespace httpsms
