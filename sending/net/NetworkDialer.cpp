#include "sending/net/NetworkDialer.h"

#include "sending/Bytes.h"
#include "sending/ExchangeSettings.h"
#include "sending/http/ReplyReader.h"
#include "sending/http/RequestHead.h"

namespace httpsms {

NetworkDialerSettings DialerSettings(const ExchangeSettings& settings) {
    NetworkDialerSettings dialer;
    dialer.timing.connectTimeout = settings.connectTimeout;
    dialer.timing.connectSlice = settings.connectSlice;
    dialer.timing.idleSlice = settings.idleSlice;
    dialer.timing.writeTimeout = settings.readTimeout;
    dialer.timing.totalTimeout = settings.postTimeout;
    dialer.timing.clock = settings.clock;
    dialer.trustedCertificates = settings.trustedCertificates;
    dialer.readTimeout = settings.readTimeout;
    dialer.maxLineLength = settings.maxLineLength;
    return dialer;
}

NetworkDialer::NetworkDialer(NetworkDialerSettings settings, const TlsLibrary& tls)
    : m_settings(std::move(settings)), m_tlsLibrary(&tls),
      m_connection(
          m_settings.timing, [this] { CallIdle(); }, m_settings.lookup) {}

void NetworkDialer::CallIdle() const {
    if (m_idle) {
        m_idle();
    }
}

NetworkDialer::~NetworkDialer() {
    Close();
}

Transport& NetworkDialer::Dial(const Route& route, const std::function<void()>& idle) {
    Close();
    m_idle = idle;
    const bool https = IsHttps(route.gateway);
    if (https && !m_tlsTrust) {
        m_tlsTrust = m_tlsLibrary->makeTrust(m_settings.trustedCertificates);
    }
    if (route.proxyHost.empty()) {
        m_connection.Open(route.gateway.host, route.gateway.port);
    } else {
        m_connection.Open(route.proxyHost, route.proxyPort);
    }
    if (!https) {
        return m_connection;
    }
    try {
        std::string tunnelled;
        if (!route.proxyHost.empty()) {
            tunnelled = OpenTunnel(route);
        }
        m_tls = m_tlsLibrary->openChannel(m_connection, *m_tlsTrust, std::move(tunnelled),
                                          route.gateway.host, route.gateway.port,
                                          m_settings.readTimeout);
    } catch (const Failure&) {
        // Nothing can be spoken on a connection whose tunnel or handshake
        // failed.
        Close();
        throw;
    }
    return *m_tls;
}

// The tunnel starts right after the answer's head (a Content-Length there
// means nothing), so what was read past it is the gateway's and is returned.
std::string NetworkDialer::OpenTunnel(const Route& route) {
    m_connection.Write(
        BuildConnectHead(route.gateway, route.proxyUserName, route.proxyPassword).View());
    ReplyLimits limits;
    limits.maxLineLength = m_settings.maxLineLength;
    ReplyReader reader(m_connection, limits);
    const ReplyHead head = reader.ReadFinalHead(m_settings.readTimeout, [](const ReplyHead&) {});
    if (!head.statusCode || *head.statusCode < 200 || *head.statusCode > 299) {
        throw Failure::StatusLine(MaskControlBytes(head.statusLine));
    }
    return reader.TakeUnread();
}

Transport* NetworkDialer::Current() {
    if (m_tls) {
        return m_tls.get();
    }
    return m_connection.Socket().is_open() ? &m_connection : nullptr;
}

void NetworkDialer::Cancel() {
    m_connection.Cancel();
}

void NetworkDialer::Close() {
    // The TLS stream goes first: left behind, it would speak on the socket
    // of the next connection.
    if (m_tls) {
        m_tls->Close();
        m_tls.reset();
    }
    m_connection.Close();
}

} // namespace httpsms
