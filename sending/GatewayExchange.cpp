#include "sending/GatewayExchange.h"

#include "sending/AsciiCase.h"
#include "sending/Bytes.h"
#include "sending/ScopedFlag.h"
#include "sending/Secret.h"
#include "sending/http/CookieStore.h"
#include "sending/http/Dialer.h"
#include "sending/http/FormEncoding.h"
#include "sending/http/ReplyReader.h"
#include "sending/http/RequestHead.h"
#include "sending/http/Url.h"

#include <optional>

namespace httpsms {
namespace {

constexpr int kAlreadyInProgress = 10037;

bool IsSuccess(const ReplyHead& head) {
    return head.statusCode && *head.statusCode >= 200 && *head.statusCode <= 299 &&
           head.Value("Location").empty();
}

// Only a client error shows that the gateway did not take the request. A
// 5xx may be a proxy's after it forwarded the request (a 504 once the gateway
// was slower than the proxy), a 2xx with a Location, a 3xx or a 101 may
// follow the gateway acting on it, and a status line cut short may be the
// start of a success.
bool ShowsNotTaken(const ReplyHead& head) {
    return !head.statusLineCut && head.statusCode && *head.statusCode >= 400 &&
           *head.statusCode <= 499;
}

// A 1xx reply ends with its head; after a 101 the bytes are another
// protocol's, so none is waited for.
bool HasBody(const ReplyHead& head) {
    return !head.closedInHead && head.statusCode != 101;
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
    Secret proxyPassword;
    CookieStore cookies;
    std::unique_ptr<Dialer> dialer;
    // What the request of the post in hand goes out on; null between posts
    // once closed.
    Transport* carrier = nullptr;
    IdleHook idleHook;
    bool busy = false;
    PostProgress progress = PostProgress::NothingSent;

    Transport& Carrier() { return *carrier; }
    void Connect(const Url& gateway);
    void CloseConnection();
    void SendRequest(const Url& gateway, const Secret& body);
    void ReadReply(ReplyReader& reader, const ReplyHead& head, Text& replyText);
    ReplyHead ReadFinalHead(ReplyReader& reader, const Url& gateway);
};

void GatewayExchange::Impl::Connect(const Url& gateway) {
    Route route;
    route.gateway = gateway;
    route.proxyHost = proxyHost;
    route.proxyPort = proxyPort;
    route.proxyUserName = proxyUserName;
    route.proxyPassword = proxyPassword.View();
    carrier = &dialer->Dial(route, [this] {
        if (idleHook) {
            idleHook();
        }
    });
}

void GatewayExchange::Impl::CloseConnection() {
    carrier = nullptr;
    dialer->Close();
}

void GatewayExchange::Impl::SendRequest(const Url& gateway, const Secret& body) {
    RequestHeadFields fields;
    fields.gateway = gateway;
    // Inside a tunnel the request is the direct one: the proxy's
    // credentials never go to the gateway.
    const bool https = IsHttps(gateway);
    fields.throughProxy = !proxyHost.empty() && !https;
    fields.proxyUserName = proxyUserName;
    fields.proxyPassword = proxyPassword.View();
    fields.contentLength = body.Size();
    cookies.RemoveExpired(CookieStore::Clock::now());
    fields.cookieHeader = cookies.CookieHeader(gateway.host, gateway.path, https);
    Secret request = BuildRequestHead(fields);
    request.Reserve(request.Size() + body.Size());
    request.Append(body.View());
    Carrier().Write(request.View());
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
        if (HasBody(head)) {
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
        throw Failure::Tls(TlsFailure::Record, Carrier().CutShortReason());
    }
}

GatewayExchange::GatewayExchange(ExchangeSettings settings, std::unique_ptr<Dialer> dialer)
    : m_impl(std::make_unique<Impl>()) {
    m_impl->settings = std::move(settings);
    m_impl->dialer = std::move(dialer);
}

GatewayExchange::~GatewayExchange() = default;

void GatewayExchange::ApplyProxy(const Text& host, int port, const Text& userName,
                                 std::string_view password) {
    m_impl->proxyHost = host;
    m_impl->proxyPort = port;
    m_impl->proxyUserName = userName;
    m_impl->proxyPassword = Secret(password);
}

void GatewayExchange::PostRequest(const Text& userName, std::string_view password,
                                  const Text& number, const Text& message, Text& replyText) {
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
    const Secret body = BuildRequestBody(userName, password, number, message);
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
    if (ShowsNotTaken(*head)) {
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
    const Transport* current = m_impl->dialer->Current();
    return current != nullptr && current->IsOpen();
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
    m_impl->dialer->Cancel();
}

std::size_t EncodedMessageSize(std::string_view message) {
    return EncodeFormValue(message).size();
}

} // namespace httpsms
