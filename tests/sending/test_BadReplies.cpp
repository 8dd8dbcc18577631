// What the exchange makes of replies and peers that misbehave: each row is
// the scripted reply, how the peer ends the connection, and the failure
// message and reply text expected; every row also checks the exact request
// bytes the peer received. The replies are played in memory, since their
// bytes are what matters; a reset as the operating system shows it comes
// over a real loopback socket.

#include "sending/Failure.h"
#include "sending/GatewayExchange.h"
#include "sending/net/NetworkDialing.h"
#include "tests/sending/InMemoryExchange.h"
#include "tests/sending/PlatformErrors.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/PostOutcome.h"

#include <gtest/gtest.h>
#include <optional>

namespace httpsms {
namespace {

using std::chrono::milliseconds;
using namespace std::string_literals;

// These are the failure texts that the rows expect, compared whole with what Post reports.
const Text kClosed = "Connection Closed Gracefully.";
const Text kTimedOut = "Read Timeout";
const Text kLineTooLong = "Max line length exceeded.";
const Text kReset = "Socket Error # 10054\r\nConnection reset by peer.";
// The status line alone: a row that starts with it must still add its headers and the blank line
// that ends the head.
const Text kOk = "HTTP/1.1 200 OK\r\n";

// Builds the floods of header lines and interim replies. The full size is reserved first, so the
// appends don't reallocate, and zero times gives an empty text.
Text Repeated(const Text& piece, std::size_t times) {
    Text all;
    all.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) {
        all += piece;
    }
    return all;
}

// The peer of one connection: `reply` whole, then a close or silence.
struct Peer {
    Peer(Text bytes, Then afterwards) : reply(std::move(bytes)), then(afterwards) {}

    TransportScript Script() const { return Replying(reply, then); }

    Text reply;
    Then then;
};

struct ReplyCase {
    const char* name;
    Peer peer;
    Text failure; // empty: a success
    Text replyText;
    // Whether the connection is open after the reply; a row that leaves it unset skips that check.
    std::optional<bool> openAfter = std::nullopt;
};

// Ends with the blank line, so whatever a row appends is already body. It is built from kOk at
// start-up and must stay below it, as objects in one file are initialised in order.
const Text kChunked = kOk + "Transfer-Encoding: chunked\r\n\r\n";

std::vector<ReplyCase> ReplyCases() {
    using enum Then;
    const Text body = "abcdefgh";
    return {
        // Sizes past 64 bits saturate: a wrap would make this a chunk of 3.
        {"chunk size of 17 hex digits does not wrap",
         {kChunked + "10000000000000003\r\nabc\r\n0\r\n\r\n", Close},
         kClosed,
         "abc\r\n0\r\n\r\n"},
        {"chunk announcing more than arrives",
         {kChunked + "FFFFFFFFFFFFFFFF\r\nabc", Close},
         kClosed,
         "abc"},
        {"content length with blanks counts",
         {kOk + "Content-Length:  4 \r\n\r\n" + body, KeepOpen},
         "",
         "abcd",
         true},
        {"header line of 16384 bytes with LF",
         {"HTTP/1.1 200 OK\nX: " + Text(16381, 'v') + "\nContent-Length: 2\n\nok", KeepOpen},
         "",
         "ok"},
        {"header line of 16385 bytes with CR LF",
         {kOk + "X: " + Text(16382, 'v') + "\r\nContent-Length: 2\r\n\r\nok", KeepOpen},
         kLineTooLong,
         ""},
        {"endless header lines",
         {kOk + Repeated("X-Filler: " + Text(100, 'f') + "\r\n", 4000), KeepOpen},
         FailureText(ExchangeFailure::ReplyHeadTooLarge),
         ""},
        {"endless 100 replies",
         {Repeated("HTTP/1.1 100 Continue\r\n\r\n", 500), KeepOpen},
         FailureText(ExchangeFailure::TooManyInterimReplies),
         ""},
        {"103 then 200",
         {"HTTP/1.1 103 Early Hints\r\nLink: </x>\r\n\r\n" + kOk + "Content-Length: 2\r\n\r\nok",
          KeepOpen},
         "",
         "ok"},
        {"fold right after the status line",
         {kOk + " folded onto nothing\r\nContent-Length: 2\r\n\r\nok", KeepOpen},
         "",
         "ok"},
        {"TAB-folded content length",
         {kOk + "Content-Length:\r\n\t4\r\n\r\n" + body, KeepOpen},
         "",
         "abcd"},
        {"folded Connection close",
         {kOk + "Content-Length: 2\r\nConnection:\r\n close\r\n\r\nok", KeepOpen},
         "",
         "ok",
         false},
        {"status line with NUL masked, code page 950 bytes kept",
         {"HTTP/1.1 500 \xA4\xA4\0x\r\nContent-Length: 0\r\n\r\n"s, KeepOpen},
         "HTTP/1.1 500 \xA4\xA4?x",
         ""},
        {"folded Location makes a failure",
         {kOk + "Location:\r\n http://127.0.0.1/x\r\nContent-Length: 2\r\n\r\nok", KeepOpen},
         "HTTP/1.1 200 OK",
         ""},
    };
}

// The request of Post's default input to `host`, byte for byte; no reply
// changes it.
Text ExpectedRequest(const Text& host) {
    const Text body = "CID=user&CPW=fake%2Dpassword&N=0912345678&M=hello";
    return "POST /api/send HTTP/1.1\r\n"
           "Content-Type: application/x-www-form-urlencoded\r\n"
           "Content-Length: " +
           std::to_string(body.size()) +
           "\r\n"
           "Host: " +
           host +
           "\r\n"
           "Accept: text/html, */*\r\n"
           "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
           "\r\n" +
           body;
}

const Text kAddress = "http://gateway.test/api/send";

TEST(BadRepliesTest, EachReplyGetsItsOutcome) {
    for (const ReplyCase& row : ReplyCases()) {
        SCOPED_TRACE(row.name);
        InMemoryExchange memory({row.peer.Script()}, ShortLimits(kAddress));
        GatewayExchange& exchange = memory.Exchange();
        const PostOutcome outcome = Post(exchange);
        EXPECT_EQ(outcome.failure, row.failure);
        EXPECT_EQ(outcome.replyText, row.replyText);
        if (row.openAfter) {
            EXPECT_EQ(exchange.ConnectionOpen(), *row.openAfter);
        }
        exchange.DropConnection();
        EXPECT_FALSE(exchange.ConnectionOpen());
        EXPECT_EQ(memory.Dialer().DialCount(), 1u) << "retried or never connected";
        const std::vector<Text> requests = memory.Dialer().Written();
        ASSERT_EQ(requests.size(), 1u);
        // Compared without printing: the request holds the password.
        EXPECT_TRUE(requests[0] == ExpectedRequest("gateway.test")) << "request bytes differ";
    }
}

// A reset right after the accept, as the operating system shows it: a
// socket failure of its own kind, with its number's message. (A reset after
// data is a reply reader row: on loopback a reset sent from another CPU can
// overtake data still queued.)
TEST(BadRepliesTest, AResetAfterTheAcceptIsASocketFailure) {
    LoopbackServer server({ScriptedExchange("", AfterSend::Reset)});
    GatewayExchange exchange = MakeNetworkExchange(ShortLimits(server.Url("/api/send")));
    const PostOutcome outcome = Post(exchange);
    if (const char* why = WhyAResetMayReadAsAnOrderlyEnd(); why && outcome.failure == kClosed) {
        GTEST_SKIP() << "the reset read as an orderly end: " << why;
    }
    EXPECT_EQ(outcome.failure, kReset);
    EXPECT_EQ(outcome.failureKind, FailureKind::Socket);
    EXPECT_EQ(outcome.replyText, "");
    exchange.DropConnection();
    EXPECT_FALSE(exchange.ConnectionOpen());
    EXPECT_EQ(server.ConnectionCount(), 1u) << "retried or never connected";
    const std::vector<Text> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0] == ExpectedRequest("127.0.0.1:" + std::to_string(server.Port())))
        << "request bytes differ";
}

// What a front end decides on is the kind: a peer's status line stays the
// peer's even where its words read like one of our own failures, and our
// own failures keep their kind through the exchange's clean-up.
TEST(BadRepliesTest, AFailureSaysWhetherItIsThePeersOrOurs) {
    struct Row {
        const char* name;
        TransportScript script;
        FailureKind kind;
        Text failure;
    };
    TransportScript reset;
    reset.failAtRead = 0;
    reset.failure = Failure::Socket(10054);
    const Row rows[] = {
        {"a refusal",
         Replying("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", Then::KeepOpen),
         FailureKind::StatusLine, "HTTP/1.1 404 Not Found"},
        {"a status line in our words",
         Replying("HTTP/1.1 500 Read Timeout\r\nContent-Length: 0\r\n\r\n", Then::KeepOpen),
         FailureKind::StatusLine, "HTTP/1.1 500 Read Timeout"},
        {"a close before the reply", Replying(""), FailureKind::Exchange, kClosed},
        {"a head too large",
         Replying(kOk + Repeated("X-Filler: " + Text(100, 'f') + "\r\n", 4000), Then::KeepOpen),
         FailureKind::Exchange, FailureText(ExchangeFailure::ReplyHeadTooLarge)},
        {"a reset", reset, FailureKind::Socket, kReset},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        InMemoryExchange memory({row.script}, ShortLimits(kAddress));
        const PostOutcome outcome = Post(memory.Exchange());
        EXPECT_EQ(outcome.failure, row.failure);
        EXPECT_EQ(outcome.failureKind, row.kind);
    }
}

// A first reply that sets cookies, and what the next request on the same exchange must send back.
struct CookieCase {
    const char* name;
    Text firstReply;                  // its Set-Cookie lines travel over the wire as written
    // An empty list means no Cookie header at all; several cookies share one header, joined by ";
    // ".
    std::vector<Text> cookieSentNext; // the Cookie header of the next request
};

std::vector<CookieCase> CookieCases() {
    // Closes the head and adds the body, so a row's Set-Cookie lines must come before it.
    const Text end = "Content-Length: 2\r\n\r\nok";
    // Sets c0=v to c9999=v, far more cookies than the exchange sends back.
    Text manyCookies = kOk;
    for (int i = 0; i < 10000; ++i) {
        manyCookies += "Set-Cookie: c" + std::to_string(i) + "=v\r\n";
    }
    // Gives "c0=v; c1=v" and so on up to c49=v: the first fifty are kept in the order they came,
    // and later ones don't push them out.
    Text firstFifty;
    for (int i = 0; i < 50; ++i) {
        firstFifty += (i == 0 ? "c" : "; c") + std::to_string(i) + "=v";
    }
    // A line with a control byte loses only its own cookie: ok=1 on the next line still goes back.
    // A Max-Age too big for 64 bits keeps its cookie, while 0 and -1 drop theirs. For the request
    // path /api/send, the paths / and /api match, but /apix does not, as a match must end at a
    // slash. The longer path goes first, though root was set before it.
    return {
        {"CR inside the line", kOk + "Set-Cookie: a=b\rc\r\nSet-Cookie: ok=1\r\n" + end, {"ok=1"}},
        {"NUL in the value", kOk + "Set-Cookie: a=b\0c\r\nSet-Cookie: ok=1\r\n"s + end, {"ok=1"}},
        {"other control bytes",
         kOk + "Set-Cookie: a=\x01\r\nSet-Cookie: b\x1b=1\r\nSet-Cookie: c=\x7f\r\n" + end,
         {}},
        {"10,000 Set-Cookie lines", manyCookies + end, {firstFifty}},
        {"Max-Age 0, -1 and huge",
         kOk +
             "Set-Cookie: zero=1; Max-Age=0\r\nSet-Cookie: minus=1; Max-Age=-1\r\n"
             "Set-Cookie: huge=1; Max-Age=99999999999999999999999\r\n" +
             end,
         {"huge=1"}},
        {"Expires in the past",
         kOk + "Set-Cookie: old=1; Expires=Sun, 06 Nov 1994 08:49:37 GMT\r\n" + end,
         {}},
        {"Secure is never sent", kOk + "Set-Cookie: s=1; Secure\r\n" + end, {}},
        {"paths that begin the request path, longest first",
         kOk +
             "Set-Cookie: root=1; Path=/\r\nSet-Cookie: api=2; Path=/api\r\n"
             "Set-Cookie: other=3; Path=/other\r\nSet-Cookie: deeper=4; Path=/api/send/x\r\n"
             "Set-Cookie: apix=5; Path=/apix\r\n" +
             end,
         {"api=2; root=1"}},
    };
}

TEST(BadCookiesTest, OnlySoundCookiesGoBack) {
    for (const CookieCase& row : CookieCases()) {
        SCOPED_TRACE(row.name);
        InMemoryExchange memory(
            {Replying(row.firstReply), Replying(kOk + "Content-Length: 0\r\n\r\n")},
            ShortLimits(kAddress));
        GatewayExchange& exchange = memory.Exchange();
        Post(exchange);
        EXPECT_EQ(Post(exchange).failure, "");
        const auto requests = memory.Dialer().Written();
        ASSERT_EQ(requests.size(), 2u);
        const ReceivedRequest second = ReceivedRequest::Parse(requests[1]);
        EXPECT_EQ(second.Values("Cookie"), row.cookieSentNext);
        for (const char c : requests[1]) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x20 && byte != '\r' && byte != '\n') {
                ADD_FAILURE() << "control byte " << int{byte} << " in the request";
                break;
            }
        }
    }
}

} // namespace
} // namespace httpsms
