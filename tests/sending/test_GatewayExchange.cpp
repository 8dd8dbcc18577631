#include "sending/GatewayExchange.h"
#include "sending/http/ExchangeFailures.h"
#include "tests/sending/StepClock.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/PostOutcome.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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

ScriptedExchange Reply(Text bytes, AfterSend after = AfterSend::KeepOpen) {
    return ScriptedExchange(std::move(bytes), after);
}

struct ReplyCase {
    const char* name;
    ScriptedExchange script;
    Text failure; // empty: success
    Text replyText;
    bool connectionOpen;
    // Short of a whole final reply, the gateway may still have the message.
    PostProgress progress = PostProgress::Answered;
};

std::vector<ReplyCase> ReplyCases() {
    const Text kReadTimeout = "Read Timeout";
    ScriptedExchange slowChunks;
    slowChunks.pieces = {{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nab", {}},
                         {"c\r\n2\r\nde\r\n0\r\n\r\n", milliseconds(30)}};
    slowChunks.after = AfterSend::KeepOpen;
    ScriptedExchange resetAfterRefusal("HTTP/1.1 407 Proxy Authentication Required\r\n"
                                       "Content-Length: 100\r\n\r\npartial",
                                       AfterSend::Reset);
    resetAfterRefusal.readRequestFirst = false;
    resetAfterRefusal.pieces[0].delayBefore = milliseconds(20);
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
         "HTTP/1.1 302 Found", "", true},
        {"200 with location fails",
         Reply("HTTP/1.1 200 OK\r\nLocation: /elsewhere\r\nContent-Length: 2\r\n\r\nok"),
         "HTTP/1.1 200 OK", "", true},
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
               AfterSend::Close),
         "", "2\r\nok\r\n0\r\n\r\n", false},
        {"identity after chunked: until close",
         Reply("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: identity\r\n"
               "\r\n2\r\nok\r\n0\r\n\r\n",
               AfterSend::Close),
         "", "2\r\nok\r\n0\r\n\r\n", false},
        {"404 with body", Reply("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot here!"),
         "HTTP/1.1 404 Not Found", "", true},
        {"other failure codes", Reply("HTTP/1.1 101 Switching Protocols\r\n\r\n", AfterSend::Close),
         "HTTP/1.1 101 Switching Protocols", "", false},
        {"no status code", Reply("I am no HTTP server\r\n\r\n", AfterSend::Close),
         "I am no HTTP server", "", false},
        {"length 10, closed after 4",
         Reply("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabcd", AfterSend::Close), "", "abcd",
         false},
        {"chunked in pieces", slowChunks, "", "abcde", true},
        {"until close", Reply("HTTP/1.1 200 OK\r\n\r\nline 1\r\nline 2", AfterSend::Close), "",
         "line 1\r\nline 2", false},
        {"closed inside a success head",
         Reply("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n", AfterSend::Close), "Undefined situation",
         "", false, PostProgress::RequestWritten},
        {"closed inside a failure head",
         Reply("HTTP/1.1 503 Busy\r\nContent-Length: 2\r\n", AfterSend::Close), "HTTP/1.1 503 Busy",
         "", false},
        {"closed before a status line", Reply("", AfterSend::Close),
         "Connection Closed Gracefully.", "", false, PostProgress::RequestWritten},
        {"reset inside a success body",
         Reply("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", AfterSend::Reset),
         SocketErrorMessage(10054), "abc", false, PostProgress::RequestWritten},
        {"reset after a refusal", resetAfterRefusal, "HTTP/1.1 407 Proxy Authentication Required",
         "", false},
    };
}

TEST(GatewayExchangeTest, TurnsEveryKindOfReplyIntoReplyTextOrFailure) {
    for (const ReplyCase& c : ReplyCases()) {
        SCOPED_TRACE(c.name);
        LoopbackServer server({c.script});
        GatewayExchange exchange(ShortLimits(server.Url("/send")));
        const PostOutcome outcome = Post(exchange, kDemo);
        EXPECT_EQ(outcome.failure, c.failure);
        EXPECT_EQ(outcome.replyText, c.replyText);
        EXPECT_EQ(exchange.ConnectionOpen(), c.connectionOpen);
        EXPECT_EQ(exchange.LastPostProgress(), c.progress);
        exchange.DropConnection();
        EXPECT_FALSE(exchange.ConnectionOpen());
        EXPECT_EQ(server.ConnectionCount(), 1u) << "nothing is retried or followed";
    }
}

// The limits are the real ones, 30 s for a read and 2 s for a failure body,
// and pass on an injected clock that moves a second at every reading: a row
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
        {"silence", Reply(""), "", defaults.readTimeout},
        {"no end and kept open", Reply("HTTP/1.1 200 OK\r\n\r\npart"), "part",
         defaults.readTimeout},
        {"failure body times out",
         Reply("HTTP/1.1 500 Internal Server Error\r\nContent-Length: 10\r\n\r\nabc"), "",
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
        GatewayExchange exchange(settings);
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
    LoopbackServer server({Reply("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n")});
    GatewayExchange exchange(ShortLimits(server.Url("/api/send?v=1")));
    EXPECT_FALSE(exchange.ConnectionOpen());
    exchange.DropConnection();
    EXPECT_EQ(Post(exchange, kDemo).failure, "");
    const Text expected = "POST /api/send?v=1 HTTP/1.1\r\n"
                          "Content-Type: application/x-www-form-urlencoded\r\n"
                          "Content-Length: " +
                          std::to_string(kBody.size()) +
                          "\r\n"
                          "Host: 127.0.0.1:" +
                          std::to_string(server.Port()) +
                          "\r\n"
                          "Accept: text/html, */*\r\n"
                          "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
                          "\r\n" +
                          kBody;
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_TRUE(server.Requests()[0] == expected);
}

TEST(GatewayExchangeTest, ThroughAProxy) {
    const Text ok = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
    LoopbackServer proxy({Reply(ok), Reply(ok), Reply(ok)});
    // The gateway's name is never resolved: only the proxy is connected to.
    GatewayExchange exchange(ShortLimits("http://sms.korvane.invalid/api/send"));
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

TEST(GatewayExchangeTest, ARefusalSentBeforeTheBodyWasReadIsReported) {
    // The proxy answers at once and resets while a long body is still being
    // written: the write fails, but the status line has arrived.
    ScriptedExchange refusal("HTTP/1.1 407 Proxy Authentication Required\r\n"
                             "Content-Length: 0\r\n\r\n",
                             AfterSend::Reset);
    refusal.readRequestFirst = false;
    refusal.pieces[0].delayBefore = milliseconds(20);
    LoopbackServer proxy({refusal});
    GatewayExchange exchange(ShortLimits("http://sms.korvane.invalid/api/send"));
    exchange.ApplyProxy("127.0.0.1", proxy.Port(), "proxy-user", "fake-proxy-pw");
    Text replyText = "earlier";
    try {
        exchange.PostRequest(kUser, kPassword, kNumber, Text(8 * 1024 * 1024, 'a'), replyText);
        ADD_FAILURE() << "a refused post must fail";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.Message(), "HTTP/1.1 407 Proxy Authentication Required");
    }
    EXPECT_EQ(replyText, "");
    EXPECT_EQ(proxy.ConnectionCount(), 1u);
}

TEST(GatewayExchangeTest, EveryPostOpensANewConnection) {
    const Text ok = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n";
    LoopbackServer server(
        {Reply(ok + "first"), Reply("HTTP/1.1 404 Not Found\r\n\r\n", AfterSend::Close)});
    GatewayExchange exchange(ShortLimits(server.Url("/send")));
    EXPECT_EQ(Post(exchange, kDemo).replyText, "first");
    EXPECT_TRUE(exchange.ConnectionOpen());
    const PostOutcome second = Post(exchange, kDemo);
    EXPECT_EQ(second.failure, "HTTP/1.1 404 Not Found");
    EXPECT_EQ(second.replyText, "") << "the first reply must not stay in the reply text";
    EXPECT_EQ(server.ConnectionCount(), 2u);
}

TEST(GatewayExchangeTest, CookiesOfEveryReplyGoBackToTheGateway) {
    LoopbackServer server({
        Reply("HTTP/1.1 100 Continue\r\nSet-Cookie: early=1; Path=/\r\n\r\n"
              "HTTP/1.1 200 OK\r\nSet-Cookie: sid=abc; Path=/\r\nset-cookie2: v2=x; Path=/\r\n"
              "Content-Length: 2\r\n\r\nok"),
        Reply("HTTP/1.1 404 Not Found\r\nSet-Cookie: late=2; Path=/\r\n"
              "Content-Length: 0\r\n\r\n"),
        Reply("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"),
    });
    GatewayExchange exchange(ShortLimits(server.Url("/api/send")));
    EXPECT_EQ(Post(exchange, kDemo).failure, "");
    EXPECT_EQ(Post(exchange, kDemo).failure, "HTTP/1.1 404 Not Found");
    EXPECT_EQ(Post(exchange, kDemo).failure, "");

    const std::vector<Text> requests = server.Requests();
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
        GatewayExchange exchange(ShortLimits(c.sendAddress));
        exchange.ApplyProxy(c.proxyHost, c.proxyPort, "", "");
        const PostOutcome outcome = Post(exchange, kDemo);
        EXPECT_EQ(outcome.failure, c.failure);
        EXPECT_EQ(outcome.replyText, "");
        EXPECT_FALSE(exchange.ConnectionOpen());
        EXPECT_EQ(exchange.LastPostProgress(), PostProgress::NothingSent);
    }
    EXPECT_EQ(server.ConnectionCount(), 0u);
}

TEST(GatewayExchangeTest, CancelFromTheIdleHookGivesUpOnlyThatPost) {
    LoopbackServer server({Reply(""), Reply("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok")});
    ExchangeSettings settings = ShortLimits(server.Url("/send"));
    settings.readTimeout = milliseconds(5000);
    GatewayExchange exchange(settings);
    int idleCalls = 0;
    exchange.SetIdleHook([&] {
        if (++idleCalls == 3) {
            exchange.Cancel();
        }
    });
    const PostOutcome cancelled = Post(exchange, kDemo);
    EXPECT_EQ(cancelled.failure, "Socket Error # 10004\r\nInterrupted system call.");
    EXPECT_EQ(cancelled.replyText, "");
    EXPECT_EQ(idleCalls, 3);
    EXPECT_EQ(exchange.LastPostProgress(), PostProgress::RequestWritten);
    exchange.DropConnection();
    exchange.SetIdleHook(nullptr);
    EXPECT_EQ(Post(exchange, kDemo).replyText, "ok");
    EXPECT_EQ(exchange.LastPostProgress(), PostProgress::Answered);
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
        LoopbackServer server({Reply(endless, AfterSend::Close)});
        StepClock clock(milliseconds(1));
        ExchangeSettings settings = ShortLimits(server.Url("/send"));
        settings.clock = clock.Function();
        settings.readTimeout = milliseconds(30000);
        settings.postTimeout = milliseconds(2000);
        GatewayExchange exchange(settings);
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

TEST(GatewayExchangeTest, APostFromTheIdleHookIsRefusedAndTheWaitGoesOn) {
    ScriptedExchange late("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", AfterSend::KeepOpen);
    late.pieces[0].delayBefore = milliseconds(60);
    LoopbackServer server({late});
    GatewayExchange exchange(ShortLimits(server.Url("/send")));
    Text nestedFailure;
    exchange.SetIdleHook([&] {
        if (nestedFailure.empty()) {
            nestedFailure = Post(exchange, kDemo).failure;
        }
    });
    const PostOutcome outer = Post(exchange, kDemo);
    EXPECT_EQ(nestedFailure, "Socket Error # 10037\r\nOperation already in progress.");
    EXPECT_EQ(outer.failure, "");
    EXPECT_EQ(outer.replyText, "ok");
    EXPECT_EQ(server.ConnectionCount(), 1u);
}

TEST(GatewayExchangeTest, DropConnectionFromTheIdleHookGivesUpTheWait) {
    LoopbackServer server({Reply("")});
    ExchangeSettings settings = ShortLimits(server.Url("/send"));
    settings.readTimeout = milliseconds(5000);
    GatewayExchange exchange(settings);
    exchange.SetIdleHook([&] { exchange.DropConnection(); });
    EXPECT_EQ(Post(exchange, kDemo).failure, SocketErrorMessage(10004));
}

} // namespace
} // namespace httpsms
