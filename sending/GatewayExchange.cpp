#include "sending/GatewayExchange.h"

#include "sending/AsciiCase.h"
#include "sending/Bytes.h"
#include "sending/ScopedFlag.h"
#include "sending/Secrets.h"
#include "sending/http/Connection.h"
#include "sending/http/CookieStore.h"
#include "sending/http/ExchangeFailures.h"
#include "sending/http/FormEncoding.h"
#include "sending/http/ReplyReader.h"
#include "sending/http/RequestHead.h"
#include "sending/http/TlsContext.h"
#include "sending/http/TlsStream.h"
#include "sending/http/Url.h"

#include <optional>

namespace httpsms {
namespace {

constexpr int kAlreadyInProgress = 10037;

bool IsSuccess(const ReplyHead& head) {
    return head.statusCode && *head.statusCode >= 200 && *head.statusCode <= 299 &&
           head.Value("Location").empty();
}

bool AsksToClose(const ReplyHead& head) {
    return EqualsIgnoringAsciiCase(head.Value("Connection"), "close") ||
           EqualsIgnoringAsciiCase(head.Value("Proxy-Connection"), "close");
}

// A peer that refuses a request (a proxy's 407, say) often resets the
// connection right after its reply; the status line it sent is then the
// better message. A timeout, a cancel and a chunked body cut short are still
// reported as such.
void DiscardBody(ReplyReader& reader, const Transport& connection, const ReplyHead& head,
                 std::chrono::milliseconds timeout) {
    try {
        reader.ReadBody(head, timeout, nullptr);
    } catch (const Failure&) {
        if (!connection.LostBySocketError()) {
            throw;
        }
    }
}

} // namespace

struct GatewayExchange::Impl {
    ExchangeSettings settings;
    Text proxyHost;
    int proxyPort = 0;
    Text proxyUserName;
    Text proxyPassword;
    CookieStore cookies;
    std::unique_ptr<Connection> connection;
    // Made at the first https post: reading the system's trust store takes
    // a while, and a plain http gateway never needs it.
    std::unique_ptr<TlsContext> tlsContext;
    // Spoken over `connection` to an https gateway, created for each post.
    std::unique_ptr<TlsStream> tls;
    IdleHook idleHook;
    bool busy = false;
    PostProgress progress = PostProgress::NothingSent;

    // The connection the request goes out on: TLS to an https gateway.
    Transport& Carrier() {
        return tls ? static_cast<Transport&>(*tls) : static_cast<Transport&>(*connection);
    }
    void Connect(const Url& gateway);
    std::string OpenTunnel(const Url& gateway);
    void CloseConnection();
    void SendRequest(const Url& gateway, const Text& body);
    void ReadReply(ReplyReader& reader, const ReplyHead& head, Text& replyText);
    ReplyHead ReadFinalHead(ReplyReader& reader, const Url& gateway);
    ConnectionTiming Timing() const;
};

ConnectionTiming GatewayExchange::Impl::Timing() const {
    ConnectionTiming timing;
    timing.connectTimeout = settings.connectTimeout;
    timing.connectSlice = settings.connectSlice;
    timing.idleSlice = settings.idleSlice;
    timing.writeTimeout = settings.readTimeout;
    timing.totalTimeout = settings.postTimeout;
    timing.clock = settings.clock;
    return timing;
}

// One Connection serves every post and is opened afresh each time: making
// its event loop anew for every post cost about 20 us of an exchange's 130
// on loopback (an epoll instance, an eventfd and a timerfd, made and closed).
void GatewayExchange::Impl::Connect(const Url& gateway) {
    if (!connection) {
        connection = std::make_unique<Connection>(Timing(), [this] {
            if (idleHook) {
                idleHook();
            }
        });
    }
    const bool https = IsHttps(gateway);
    if (https && !tlsContext) {
        tlsContext = std::make_unique<TlsContext>(settings.trustedCertificates);
    }
    if (proxyHost.empty()) {
        connection->Open(gateway.host, gateway.port);
    } else {
        connection->Open(proxyHost, proxyPort);
    }
    if (!https) {
        return;
    }
    std::string tunnelled;
    if (!proxyHost.empty()) {
        tunnelled = OpenTunnel(gateway);
    }
    tls = std::make_unique<TlsStream>(*connection, *tlsContext, std::move(tunnelled));
    try {
        tls->Handshake(gateway.host, gateway.port, settings.readTimeout);
    } catch (const Failure&) {
        // Nothing can be spoken on a connection whose handshake failed.
        CloseConnection();
        throw;
    }
}

// The proxy's answer to CONNECT is its own, not the gateway's: its cookies
// are not kept, and only a 2xx opens the tunnel. Nothing is retried. The
// tunnel starts right after the answer's head (a Content-Length there means
// nothing), so what was read past it is the gateway's and is returned.
std::string GatewayExchange::Impl::OpenTunnel(const Url& gateway) {
    connection->Write(BuildConnectHead(gateway, proxyUserName, proxyPassword));
    ReplyLimits limits;
    limits.maxLineLength = settings.maxLineLength;
    ReplyReader reader(*connection, limits);
    const ReplyHead head = reader.ReadFinalHead(settings.readTimeout, [](const ReplyHead&) {});
    if (!head.statusCode || *head.statusCode < 200 || *head.statusCode > 299) {
        connection->Close();
        throw Failure::StatusLine(MaskControlBytes(head.statusLine));
    }
    return reader.TakeUnread();
}

void GatewayExchange::Impl::CloseConnection() {
    // The TLS stream goes first: left behind, it would speak on the socket
    // of the next connection.
    if (tls) {
        tls->Close();
        tls.reset();
    }
    if (connection) {
        connection->Close();
    }
}

void GatewayExchange::Impl::SendRequest(const Url& gateway, const Text& body) {
    RequestHeadFields fields;
    fields.gateway = gateway;
    // Inside a tunnel the request is the direct one: the proxy's
    // credentials never go to the gateway.
    const bool https = IsHttps(gateway);
    fields.throughProxy = !proxyHost.empty() && !https;
    fields.proxyUserName = proxyUserName;
    fields.proxyPassword = proxyPassword;
    fields.contentLength = body.size();
    cookies.RemoveExpired(CookieStore::Clock::now());
    fields.cookieHeader = cookies.CookieHeader(gateway.host, gateway.path, https);
    Text request = BuildRequestHead(fields) + body;
    const WipedOnExit wipeRequest(request);
    Carrier().Write(request);
}

// Every reply read sets cookies, interim and failure replies included.
ReplyHead GatewayExchange::Impl::ReadFinalHead(ReplyReader& reader, const Url& gateway) {
    return reader.ReadFinalHead(settings.readTimeout, [&](const ReplyHead& head) {
        std::vector<Text> setCookies = head.Values("Set-Cookie");
        for (Text& value : head.Values("Set-Cookie2")) {
            setCookies.push_back(std::move(value));
        }
        cookies.TakeReplyCookies(setCookies, gateway.host, CookieStore::Clock::now());
    });
}

void GatewayExchange::Impl::ReadReply(ReplyReader& reader, const ReplyHead& head, Text& replyText) {
    if (!IsSuccess(head)) {
        if (!head.closedInHead) {
            DiscardBody(reader, Carrier(), head, settings.failureBodyTimeout);
        }
        // The status line becomes the logged and shown message, so its bare
        // CRs and other control bytes must not reach either.
        throw Failure::StatusLine(MaskControlBytes(head.statusLine));
    }
    if (head.closedInHead) {
        throw Failure(ExchangeFailure::UndefinedSituation);
    }
    // Over TLS a closing without close_notify may be anybody's on the path,
    // so a body that only the closing ends cannot be known whole ("10:failed"
    // cut after "1" would read as code 1).
    if (*head.statusCode != 204 && reader.ReadBody(head, settings.readTimeout, &replyText) &&
        Carrier().CutShort()) {
        throw Failure::Tls(TlsFailure::Record, UnexpectedEofReason());
    }
}

GatewayExchange::GatewayExchange(ExchangeSettings settings) : m_impl(std::make_unique<Impl>()) {
    m_impl->settings = std::move(settings);
}

GatewayExchange::~GatewayExchange() {
    WipeSecret(m_impl->proxyPassword);
}

void GatewayExchange::ApplyProxy(const Text& host, int port, const Text& userName,
                                 const Text& password) {
    m_impl->proxyHost = host;
    m_impl->proxyPort = port;
    m_impl->proxyUserName = userName;
    m_impl->proxyPassword = password;
}

void GatewayExchange::PostRequest(const Text& userName, const Text& password, const Text& number,
                                  const Text& message, Text& replyText) {
    replyText.clear();
    Impl& impl = *m_impl;
    // Entered again from the idle hook, a post would take the connection
    // from under the one that waits; it is refused instead.
    if (impl.busy) {
        throw Failure::Socket(kAlreadyInProgress);
    }
    // Marks the exchange as waiting, so that a DropConnection from the idle
    // hook gives up the wait instead of pulling the connection from under it.
    const ScopedFlag busy(impl.busy);
    impl.progress = PostProgress::NothingSent;
    Text body = BuildRequestBody(userName, password, number, message);
    const WipedOnExit wipeBody(body);
    impl.CloseConnection();
    const Url gateway = ParseUrl(impl.settings.sendAddress);
    impl.Connect(gateway);
    ReplyLimits limits;
    limits.maxLineLength = impl.settings.maxLineLength;
    ReplyReader reader(impl.Carrier(), limits);
    std::optional<ReplyHead> head;
    try {
        impl.SendRequest(gateway, body);
        impl.progress = PostProgress::RequestWritten;
    } catch (const Failure& sendFailure) {
        // A proxy may answer (407, say) before it has read the body and
        // reset the connection; its status line says more than the reset.
        try {
            head = impl.ReadFinalHead(reader, gateway);
        } catch (const Failure&) {
            throw sendFailure;
        }
    }
    if (!head) {
        head = impl.ReadFinalHead(reader, gateway);
    }
    if (!IsSuccess(*head)) {
        impl.progress = PostProgress::Answered;
    }
    try {
        impl.ReadReply(reader, *head, replyText);
    } catch (const Failure&) {
        if (AsksToClose(*head)) {
            impl.CloseConnection();
        }
        throw;
    }
    impl.progress = PostProgress::Answered;
    if (AsksToClose(*head)) {
        impl.CloseConnection();
    }
}

PostProgress GatewayExchange::LastPostProgress() const {
    return m_impl->progress;
}

bool GatewayExchange::ConnectionOpen() const {
    const Impl& impl = *m_impl;
    if (impl.tls) {
        return impl.tls->IsOpen();
    }
    return impl.connection != nullptr && impl.connection->IsOpen();
}

void GatewayExchange::DropConnection() {
    if (m_impl->busy) {
        Cancel();
        return;
    }
    m_impl->CloseConnection();
}

void GatewayExchange::SetIdleHook(IdleHook hook) {
    m_impl->idleHook = std::move(hook);
}

void GatewayExchange::Cancel() {
    if (m_impl->connection) {
        m_impl->connection->Cancel();
    }
}

std::size_t EncodedMessageSize(std::string_view message) {
    return EncodeFormValue(message).size();
}

} // namespace httpsms
