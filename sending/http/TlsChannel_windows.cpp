#include "sending/http/CertificateTrust_windows.h"
#include "sending/http/ExchangeFailures.h"
#include "sending/http/TlsChannel.h"

#include <algorithm>
#include <cstdio>
#include <vector>

// In this order: each needs what the one before declares.
// clang-format off
#define SECURITY_WIN32
// SCH_CREDENTIALS and its TLS parameters, which need subauth.h's strings.
#define SCHANNEL_USE_BLACKLISTS
#include <windows.h>
#include <wincrypt.h>
#include <subauth.h>
#include <schannel.h>
#include <security.h>
// clang-format on

namespace httpsms {
namespace {

constexpr std::size_t kMaxRecordRead = 16384 + 2048;
// A TLS 1.2 record's type, before its encrypted content.
constexpr unsigned char kAlertRecord = 21;

struct CredentialsFree {
    void operator()(CredHandle* handle) const {
        FreeCredentialsHandle(handle);
        delete handle;
    }
};

Text StatusSentence(const char* what, SECURITY_STATUS status) {
    char text[96];
    std::snprintf(text, sizeof text, "%s (Schannel status 0x%08lX)", what,
                  static_cast<unsigned long>(status));
    return text;
}

// Schannel's refusals in the words OpenSSL uses for the same cause where
// there is one; a sentence of its own with the status where there is none.
Text HandshakeReason(SECURITY_STATUS status) {
    switch (status) {
    case SEC_E_ALGORITHM_MISMATCH:
        return "no TLS 1.2 or newer version or cipher suite in common with the peer";
    case SEC_E_ILLEGAL_MESSAGE:
    case SEC_E_INVALID_TOKEN:
        return StatusSentence("the peer sent something that is not a TLS handshake", status);
    case SEC_E_UNSUPPORTED_FUNCTION:
        return "unsupported protocol";
    default:
        return StatusSentence("Schannel refused the handshake", status);
    }
}

// A record's type (change_cipher_spec, alert, handshake, application data)
// and its version's major number: what OpenSSL checks before it reads on.
bool StartsLikeARecord(const std::string& bytes) {
    if (bytes.size() < 2) {
        return true;
    }
    const auto type = static_cast<unsigned char>(bytes[0]);
    return type >= 20 && type <= 23 && static_cast<unsigned char>(bytes[1]) == 3;
}

std::wstring Widened(const Text& ascii) {
    return std::wstring(ascii.begin(), ascii.end());
}

// Asks for TLS 1.2 or newer in the form this Windows knows: SCH_CREDENTIALS
// since Windows 10 1809 (the only one that offers TLS 1.3 on Windows 11),
// SCHANNEL_CRED before. Certificates are checked by the program itself.
std::unique_ptr<CredHandle, CredentialsFree> AcquireCredentials() {
    constexpr DWORD kFlags =
        SCH_CRED_MANUAL_CRED_VALIDATION | SCH_CRED_NO_DEFAULT_CREDS | SCH_USE_STRONG_CRYPTO;
    auto handle = std::unique_ptr<CredHandle, CredentialsFree>(new CredHandle{});
    ::TimeStamp expiry;
    // Finite-field DHE is left out: its group's soundness is not checked.
    UNICODE_STRING dh{4, 4, const_cast<wchar_t*>(L"DH")};
    CRYPTO_SETTINGS noDhe{};
    noDhe.eAlgorithmUsage = TlsParametersCngAlgUsageKeyExchange;
    noDhe.strCngAlgId = dh;
    TLS_PARAMETERS tls{};
    tls.grbitDisabledProtocols =
        static_cast<DWORD>(~(SP_PROT_TLS1_2_CLIENT | SP_PROT_TLS1_3_CLIENT));
    tls.cDisabledCrypto = 1;
    tls.pDisabledCrypto = &noDhe;
    SCH_CREDENTIALS modern{};
    modern.dwVersion = SCH_CREDENTIALS_VERSION;
    modern.dwFlags = kFlags;
    modern.cTlsParameters = 1;
    modern.pTlsParameters = &tls;
    SECURITY_STATUS status =
        AcquireCredentialsHandleW(nullptr, const_cast<wchar_t*>(UNISP_NAME_W), SECPKG_CRED_OUTBOUND,
                                  nullptr, &modern, nullptr, nullptr, handle.get(), &expiry);
    if (status != SEC_E_OK) {
        SCHANNEL_CRED older{};
        older.dwVersion = SCHANNEL_CRED_VERSION;
        older.dwFlags = kFlags;
        older.grbitEnabledProtocols = SP_PROT_TLS1_2_CLIENT | SP_PROT_TLS1_3_CLIENT;
        status = AcquireCredentialsHandleW(nullptr, const_cast<wchar_t*>(UNISP_NAME_W),
                                           SECPKG_CRED_OUTBOUND, nullptr, &older, nullptr, nullptr,
                                           handle.get(), &expiry);
    }
    if (status != SEC_E_OK) {
        throw Failure::Tls(TlsFailure::Handshake,
                           StatusSentence("Schannel offers no TLS 1.2 or newer", status));
    }
    return handle;
}

} // namespace

class TlsTrust {
  public:
    explicit TlsTrust(const Text& trustedCertificates) : chain(trustedCertificates) {}

    // Kept for the exchange: Schannel resumes a session only for the
    // credentials it was made with, and only with the same host name.
    CredHandle& Credentials() {
        if (!m_credentials) {
            m_credentials = AcquireCredentials();
        }
        return *m_credentials;
    }

    CertificateTrust chain;

  private:
    std::unique_ptr<CredHandle, CredentialsFree> m_credentials;
};

std::shared_ptr<TlsTrust> MakeTlsTrust(const Text& trustedCertificates) {
    return std::make_shared<TlsTrust>(trustedCertificates);
}

namespace {

// TLS over the connection's own reads and writes, so that every wait is the
// connection's: the idle hook each slice, the cancel, the limits.
class SchannelStream : public Transport {
  public:
    SchannelStream(Connection& connection, TlsTrust& trust, std::string received)
        : m_connection(connection), m_trust(trust), m_incoming(std::move(received)) {}
    ~SchannelStream() override { Close(); }
    SchannelStream(const SchannelStream&) = delete;
    SchannelStream& operator=(const SchannelStream&) = delete;

    void Handshake(const Text& host, int port, std::chrono::milliseconds limit);
    void Write(std::string_view bytes) override;
    bool ReadSome(std::string& into, std::size_t limit, std::chrono::milliseconds timeout) override;
    bool IsOpen() const override { return m_connection.IsOpen() && !m_peerClosed; }
    bool LostBySocketError() const override { return m_connection.LostBySocketError(); }
    bool CutShort() const override { return m_cutShort; }
    void Close() override;

  private:
    // One step of the handshake on what has arrived; false when more must
    // be read first.
    bool Step(SECURITY_STATUS& status);
    void HandshakeUntilDone(std::chrono::steady_clock::time_point deadline);
    // Reads more of the peer's bytes into m_incoming; false at its close.
    bool ReadMore(std::chrono::steady_clock::time_point deadline);
    std::chrono::milliseconds Left(std::chrono::steady_clock::time_point deadline) const;
    void SendToken(SecBuffer& token);
    // Decrypts one record from m_incoming into m_plain; false when it is not
    // whole yet.
    bool DecryptRecord();
    void Verify();
    void WriteDirectly(const std::string& bytes);

    Connection& m_connection;
    TlsTrust& m_trust;
    std::wstring m_target;
    Text m_host;
    CtxtHandle m_context{};
    bool m_hasContext = false;
    bool m_secured = false;
    bool m_peerClosed = false;
    bool m_cutShort = false;
    SecPkgContext_StreamSizes m_sizes{};
    std::string m_incoming; // the peer's bytes not yet decrypted
    std::string m_plain;    // decrypted, not yet handed on
};

constexpr ULONG kRequest = ISC_REQ_SEQUENCE_DETECT | ISC_REQ_REPLAY_DETECT |
                           ISC_REQ_CONFIDENTIALITY | ISC_REQ_ALLOCATE_MEMORY | ISC_REQ_STREAM |
                           ISC_REQ_EXTENDED_ERROR | ISC_REQ_MANUAL_CRED_VALIDATION;

void SchannelStream::Handshake(const Text& host, int port, std::chrono::milliseconds limit) {
    (void)port; // Schannel keys its session cache by credentials and name.
    m_host = !host.empty() && host.back() == '.' ? host.substr(0, host.size() - 1) : host;
    m_target = Widened(m_host);
    const auto deadline = m_connection.Timing().clock() + limit;
    try {
        HandshakeUntilDone(deadline);
    } catch (const Failure& failure) {
        if (failure.Is(ExchangeFailure::ReadTimeout)) {
            m_connection.Close();
        }
        throw;
    }
    const SECURITY_STATUS sized =
        QueryContextAttributesW(&m_context, SECPKG_ATTR_STREAM_SIZES, &m_sizes);
    if (sized != SEC_E_OK) {
        throw Failure::Tls(TlsFailure::Handshake, HandshakeReason(sized));
    }
    Verify();
    m_secured = true;
}

void SchannelStream::HandshakeUntilDone(std::chrono::steady_clock::time_point deadline) {
    SECURITY_STATUS status = SEC_I_CONTINUE_NEEDED;
    // The first step sends the ClientHello with nothing received.
    bool first = true;
    for (;;) {
        if (!first && m_incoming.empty() && !ReadMore(deadline)) {
            throw Failure::Tls(TlsFailure::Handshake, UnexpectedEofReason());
        }
        first = false;
        while (!Step(status)) {
            if (!ReadMore(deadline)) {
                throw Failure::Tls(TlsFailure::Handshake, UnexpectedEofReason());
            }
        }
        if (status == SEC_E_OK) {
            return;
        }
    }
}

bool SchannelStream::Step(SECURITY_STATUS& status) {
    if (!StartsLikeARecord(m_incoming)) {
        // Schannel would wait for the rest of a record that is none.
        throw Failure::Tls(TlsFailure::Handshake, "wrong version number");
    }
    SecBuffer in[2] = {
        {static_cast<unsigned long>(m_incoming.size()), SECBUFFER_TOKEN, m_incoming.data()},
        {0, SECBUFFER_EMPTY, nullptr}};
    SecBufferDesc inDesc{SECBUFFER_VERSION, 2, in};
    SecBuffer out[2] = {{0, SECBUFFER_TOKEN, nullptr}, {0, SECBUFFER_ALERT, nullptr}};
    SecBufferDesc outDesc{SECBUFFER_VERSION, 2, out};
    ULONG attributes = 0;
    const bool first = !m_hasContext;
    status = InitializeSecurityContextW(
        &m_trust.Credentials(), first ? nullptr : &m_context, first ? m_target.data() : nullptr,
        kRequest, 0, 0, first ? nullptr : &inDesc, 0, &m_context, &outDesc, &attributes, nullptr);
    m_hasContext = true;
    if (status == SEC_E_INCOMPLETE_MESSAGE) {
        for (SecBuffer& buffer : out) {
            if (buffer.pvBuffer != nullptr) {
                FreeContextBuffer(buffer.pvBuffer);
            }
        }
        return false;
    }
    // The alert, when there is one, tells the peer why; the failure below
    // tells the user.
    SendToken(out[0]);
    if (out[1].pvBuffer != nullptr) {
        FreeContextBuffer(out[1].pvBuffer);
    }
    if (status != SEC_E_OK && status != SEC_I_CONTINUE_NEEDED) {
        throw Failure::Tls(TlsFailure::Handshake, HandshakeReason(status));
    }
    if (first) {
        // The ClientHello took nothing: what a proxy's tunnel gave stays.
        return true;
    }
    if (in[1].BufferType == SECBUFFER_EXTRA && in[1].cbBuffer > 0) {
        m_incoming.erase(0, m_incoming.size() - in[1].cbBuffer);
    } else {
        m_incoming.clear();
    }
    return true;
}

void SchannelStream::SendToken(SecBuffer& token) {
    if (token.pvBuffer == nullptr) {
        return;
    }
    const std::string bytes(static_cast<const char*>(token.pvBuffer), token.cbBuffer);
    FreeContextBuffer(token.pvBuffer);
    token.pvBuffer = nullptr;
    if (!bytes.empty()) {
        m_connection.Write(bytes);
    }
}

std::chrono::milliseconds
SchannelStream::Left(std::chrono::steady_clock::time_point deadline) const {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - m_connection.Timing().clock());
    return std::max(left, std::chrono::milliseconds(0));
}

bool SchannelStream::ReadMore(std::chrono::steady_clock::time_point deadline) {
    return m_connection.ReadSome(m_incoming, kMaxRecordRead, Left(deadline));
}

void SchannelStream::Verify() {
    PCCERT_CONTEXT leaf = nullptr;
    const SECURITY_STATUS status =
        QueryContextAttributesW(&m_context, SECPKG_ATTR_REMOTE_CERT_CONTEXT, &leaf);
    if (status != SEC_E_OK || leaf == nullptr) {
        throw Failure::Tls(TlsFailure::CertificateVerification, "the peer sent no certificate");
    }
    const Text refusal = m_trust.chain.Refusal(leaf, m_host);
    CertFreeCertificateContext(leaf);
    if (!refusal.empty()) {
        throw Failure::Tls(TlsFailure::CertificateVerification, refusal);
    }
}

void SchannelStream::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t size = std::min<std::size_t>(bytes.size(), m_sizes.cbMaximumMessage);
        std::string record(m_sizes.cbHeader + size + m_sizes.cbTrailer, '\0');
        std::copy_n(bytes.data(), size, record.data() + m_sizes.cbHeader);
        SecBuffer parts[4] = {
            {m_sizes.cbHeader, SECBUFFER_STREAM_HEADER, record.data()},
            {static_cast<unsigned long>(size), SECBUFFER_DATA, record.data() + m_sizes.cbHeader},
            {m_sizes.cbTrailer, SECBUFFER_STREAM_TRAILER, record.data() + m_sizes.cbHeader + size},
            {0, SECBUFFER_EMPTY, nullptr}};
        SecBufferDesc desc{SECBUFFER_VERSION, 4, parts};
        const SECURITY_STATUS status = EncryptMessage(&m_context, 0, &desc, 0);
        if (status != SEC_E_OK) {
            throw Failure::Tls(TlsFailure::Record,
                               StatusSentence("Schannel could not encrypt", status));
        }
        record.resize(parts[0].cbBuffer + parts[1].cbBuffer + parts[2].cbBuffer);
        m_connection.Write(record);
        bytes.remove_prefix(size);
    }
}

bool SchannelStream::DecryptRecord() {
    SecBuffer parts[4] = {
        {static_cast<unsigned long>(m_incoming.size()), SECBUFFER_DATA, m_incoming.data()},
        {0, SECBUFFER_EMPTY, nullptr},
        {0, SECBUFFER_EMPTY, nullptr},
        {0, SECBUFFER_EMPTY, nullptr}};
    SecBufferDesc desc{SECBUFFER_VERSION, 4, parts};
    const bool alert = static_cast<unsigned char>(m_incoming[0]) == kAlertRecord;
    const SECURITY_STATUS status = DecryptMessage(&m_context, &desc, 0, nullptr);
    if (status == SEC_E_INCOMPLETE_MESSAGE) {
        return false;
    }
    if (status == SEC_I_CONTEXT_EXPIRED) {
        // The peer's close_notify: an end that can be trusted.
        m_peerClosed = true;
        m_incoming.clear();
        return true;
    }
    if (status != SEC_E_OK && status != SEC_I_RENEGOTIATE) {
        m_peerClosed = true;
        throw Failure::Tls(TlsFailure::Record,
                           StatusSentence("Schannel could not decrypt a record", status));
    }
    std::string extra;
    std::size_t data = 0;
    for (const SecBuffer& part : parts) {
        if (part.BufferType == SECBUFFER_DATA) {
            m_plain.append(static_cast<const char*>(part.pvBuffer), part.cbBuffer);
            data += part.cbBuffer;
        } else if (part.BufferType == SECBUFFER_EXTRA) {
            extra.assign(static_cast<const char*>(part.pvBuffer), part.cbBuffer);
        }
    }
    m_incoming = std::move(extra);
    if (status == SEC_E_OK && alert && data == 0) {
        // Wine's close_notify: an alert record that decrypts to nothing and
        // fails nothing (a fatal alert fails). Windows says
        // SEC_I_CONTEXT_EXPIRED instead. An empty application data record
        // is no end.
        m_peerClosed = true;
        m_incoming.clear();
        return true;
    }
    if (status == SEC_I_RENEGOTIATE) {
        // A TLS 1.3 message after the handshake (a new session ticket, a
        // key update): Schannel takes it through the handshake call.
        SECURITY_STATUS step = SEC_E_OK;
        while (!Step(step)) {
            if (!ReadMore(m_connection.Timing().clock() + m_connection.Timing().writeTimeout)) {
                m_peerClosed = true;
                m_cutShort = true;
                return true;
            }
        }
    }
    return true;
}

bool SchannelStream::ReadSome(std::string& into, std::size_t limit,
                              std::chrono::milliseconds timeout) {
    const auto deadline = m_connection.Timing().clock() + timeout;
    while (m_plain.empty()) {
        if (!IsOpen()) {
            return false;
        }
        if (!m_incoming.empty() && DecryptRecord()) {
            continue;
        }
        if (!ReadMore(deadline)) {
            m_peerClosed = true;
            m_cutShort = true;
            return false;
        }
    }
    const std::size_t count = std::min(limit, m_plain.size());
    into.append(m_plain, 0, count);
    m_plain.erase(0, count);
    return true;
}

// Straight onto the socket, without a wait: Close never waits for the peer.
void SchannelStream::WriteDirectly(const std::string& bytes) {
    asio::error_code ignored;
    auto& socket = m_connection.Socket();
    socket.non_blocking(true, ignored);
    asio::write(socket, asio::buffer(bytes), ignored);
}

void SchannelStream::Close() {
    if (m_secured && m_connection.Socket().is_open()) {
        DWORD shutdown = SCHANNEL_SHUTDOWN;
        SecBuffer token{sizeof shutdown, SECBUFFER_TOKEN, &shutdown};
        SecBufferDesc tokenDesc{SECBUFFER_VERSION, 1, &token};
        if (ApplyControlToken(&m_context, &tokenDesc) == SEC_E_OK) {
            SecBuffer out{0, SECBUFFER_TOKEN, nullptr};
            SecBufferDesc outDesc{SECBUFFER_VERSION, 1, &out};
            ULONG attributes = 0;
            InitializeSecurityContextW(&m_trust.Credentials(), &m_context, nullptr, kRequest, 0, 0,
                                       nullptr, 0, &m_context, &outDesc, &attributes, nullptr);
            if (out.pvBuffer != nullptr) {
                WriteDirectly(std::string(static_cast<const char*>(out.pvBuffer), out.cbBuffer));
                FreeContextBuffer(out.pvBuffer);
            }
        }
    }
    m_secured = false;
    if (m_hasContext) {
        DeleteSecurityContext(&m_context);
        m_hasContext = false;
    }
    m_connection.Close();
}

} // namespace

std::unique_ptr<Transport> OpenTlsChannel(Connection& connection, TlsTrust& trust,
                                          std::string tunnelled, const Text& host, int port,
                                          std::chrono::milliseconds limit) {
    auto stream = std::make_unique<SchannelStream>(connection, trust, std::move(tunnelled));
    stream->Handshake(host, port, limit);
    return stream;
}

// OpenSSL's words, so the message reads as on Linux.
Text UnexpectedEofReason() {
    return "unexpected eof while reading";
}

} // namespace httpsms
