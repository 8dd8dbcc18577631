#include "sending/Secret.h"
#include "sending/net/CertificateTrust_windows.h"
#include "sending/net/SchannelPolicy_windows.h"
#include "sending/net/SocketErrorNumber.h"
#include "sending/net/TlsChannel.h"

#include <algorithm>
#include <asio/ip/address.hpp>
#include <cstdio>
#include <cwchar>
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
// Far more than a usual chain of a few certificates.
constexpr std::size_t kLargeHandshake = 64 * 1024;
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

// A CNG name as TLS_PARAMETERS take it; `name` is a literal.
UNICODE_STRING CngName(const wchar_t* name) {
    const auto bytes = static_cast<USHORT>(std::wcslen(name) * sizeof(wchar_t));
    return UNICODE_STRING{bytes, bytes, const_cast<wchar_t*>(name)};
}

// What TLS 1.2 must not offer, in SCH_CREDENTIALS' terms: finite-field DHE
// (its group's soundness is not checked) and static RSA key exchange (no
// forward secrecy), and every cipher but AES-GCM (CBC's padding and MAC
// order, 3DES and RC4). What is left is ECDHE with AES-GCM, the suites the
// Linux side offers first; ChaCha20 Schannel has not.
struct DisabledCrypto {
    UNICODE_STRING cbc[1] = {CngName(L"ChainingModeCBC")};
    CRYPTO_SETTINGS settings[5] = {
        {TlsParametersCngAlgUsageKeyExchange, CngName(L"DH"), 0, nullptr, 0, 0},
        {TlsParametersCngAlgUsageKeyExchange, CngName(L"RSA"), 0, nullptr, 0, 0},
        {TlsParametersCngAlgUsageCipher, CngName(L"AES"), 1, cbc, 0, 0},
        {TlsParametersCngAlgUsageCipher, CngName(L"3DES"), 0, nullptr, 0, 0},
        {TlsParametersCngAlgUsageCipher, CngName(L"RC4"), 0, nullptr, 0, 0},
    };
};

// Asks for TLS 1.2 or newer with ECDHE and AES-GCM in the form this Windows
// knows: SCH_CREDENTIALS since Windows 10 1809 (the only one that offers
// TLS 1.3, on Windows 11 and Server 2022), SCHANNEL_CRED before, which
// cannot leave out CBC suites. Whatever Schannel then negotiates is checked
// against the floor after the handshake, so an older Windows that offers
// more, or ignores what it was told, still gets no request below it.
// Certificates are checked by the program itself.
std::unique_ptr<CredHandle, CredentialsFree> AcquireCredentials() {
    constexpr DWORD kFlags =
        SCH_CRED_MANUAL_CRED_VALIDATION | SCH_CRED_NO_DEFAULT_CREDS | SCH_USE_STRONG_CRYPTO;
    auto handle = std::unique_ptr<CredHandle, CredentialsFree>(new CredHandle{});
    ::TimeStamp expiry;
    DisabledCrypto disabled;
    TLS_PARAMETERS tls{};
    tls.grbitDisabledProtocols =
        static_cast<DWORD>(~(SP_PROT_TLS1_2_CLIENT | SP_PROT_TLS1_3_CLIENT));
    tls.cDisabledCrypto = static_cast<DWORD>(std::size(disabled.settings));
    tls.pDisabledCrypto = disabled.settings;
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
    Text CutShortReason() const override { return UnexpectedEofReason(); }
    void Close() override;

  private:
    // One step of the handshake on what has arrived; false when more must
    // be read first.
    bool Step(SECURITY_STATUS& status);
    // One handshake call on `in` (on no input for the ClientHello).
    SECURITY_STATUS CallHandshake(SecBuffer (&in)[2], SecBuffer (&out)[2]);
    // False when the peer closed first.
    bool HandshakeUntilDone(std::chrono::steady_clock::time_point deadline);
    // What the handshake (or a renegotiation) settled: the record sizes,
    // the floor, the certificate.
    void CheckSecured();
    void CheckNegotiated();
    // Takes a renegotiation or TLS 1.3's messages after the handshake
    // through the handshake call; false when the peer closed first.
    bool Renegotiate(std::chrono::steady_clock::time_point deadline);
    // Reads more of the peer's bytes into m_incoming; false at its close.
    bool ReadMore(std::chrono::steady_clock::time_point deadline);
    std::chrono::milliseconds Left(std::chrono::steady_clock::time_point deadline) const;
    void SendToken(SecBuffer& token);
    // Decrypts one record from m_incoming into m_plain; false when it is not
    // whole yet.
    bool DecryptRecord(std::chrono::steady_clock::time_point deadline);
    void Verify();
    void WriteDirectly(const std::string& bytes);
    // For a refusal of a handshake far larger than usual: a certificate
    // with thousands of names, which Schannel's own limit on a handshake
    // message may refuse (GnuTLS under Wine takes 128 KiB) where OpenSSL,
    // as the program sets it, takes 1 MiB.
    Text LargeHandshakeReason(SECURITY_STATUS status) const;

    Connection& m_connection;
    TlsTrust& m_trust;
    std::wstring m_target;
    Text m_host;
    CtxtHandle m_context{};
    bool m_hasContext = false;
    bool m_secured = false;
    bool m_peerClosed = false;
    bool m_cutShort = false;
    bool m_askedForCertificate = false;
    std::size_t m_handshakeReceived = 0;
    SecPkgContext_StreamSizes m_sizes{};
    std::string m_incoming; // the peer's bytes not yet decrypted
    std::string m_plain;    // decrypted, not yet handed on
};

// No client certificate is ever offered: Schannel is not to look for one
// when a server asks.
constexpr ULONG kRequest = ISC_REQ_SEQUENCE_DETECT | ISC_REQ_REPLAY_DETECT |
                           ISC_REQ_CONFIDENTIALITY | ISC_REQ_ALLOCATE_MEMORY | ISC_REQ_STREAM |
                           ISC_REQ_EXTENDED_ERROR | ISC_REQ_MANUAL_CRED_VALIDATION |
                           ISC_REQ_USE_SUPPLIED_CREDS;

bool IsAddress(const Text& host) {
    asio::error_code notAnAddress;
    asio::ip::make_address(host, notAnAddress);
    return !notAnAddress;
}

void SchannelStream::Handshake(const Text& host, int port, std::chrono::milliseconds limit) {
    (void)port; // Schannel keys its session cache by credentials and name.
    m_host = !host.empty() && host.back() == '.' ? host.substr(0, host.size() - 1) : host;
    // The target name is what goes out as SNI, which names no address.
    m_target = IsAddress(m_host) ? std::wstring() : Widened(m_host);
    const auto deadline = m_connection.Timing().clock() + limit;
    try {
        if (!HandshakeUntilDone(deadline)) {
            throw Failure::Tls(TlsFailure::Handshake, UnexpectedEofReason());
        }
    } catch (const Failure& failure) {
        if (failure.Is(ExchangeFailure::ReadTimeout)) {
            m_connection.Close();
        }
        throw;
    }
    CheckSecured();
    m_secured = true;
}

void SchannelStream::CheckSecured() {
    const SECURITY_STATUS sized =
        QueryContextAttributesW(&m_context, SECPKG_ATTR_STREAM_SIZES, &m_sizes);
    if (sized != SEC_E_OK) {
        throw Failure::Tls(TlsFailure::Handshake, HandshakeReason(sized));
    }
    // Linux's client never gets this far with a peer below the floor: the
    // server finds nothing it offered. Neither does a certificate get looked
    // at there.
    CheckNegotiated();
    Verify();
}

void SchannelStream::CheckNegotiated() {
    SecPkgContext_ConnectionInfo connection{};
    SECURITY_STATUS status =
        QueryContextAttributesW(&m_context, SECPKG_ATTR_CONNECTION_INFO, &connection);
    SecPkgContext_CipherInfo cipher{};
    cipher.dwVersion = SECPKGCONTEXT_CIPHERINFO_V1;
    if (status == SEC_E_OK) {
        status = QueryContextAttributesW(&m_context, SECPKG_ATTR_CIPHER_INFO, &cipher);
    }
    if (status != SEC_E_OK) {
        throw Failure::Tls(TlsFailure::Handshake,
                           StatusSentence("Schannel does not say what it negotiated", status));
    }
    NegotiatedSuite suite;
    suite.protocol = connection.dwProtocol;
    suite.cipherSuite = cipher.dwCipherSuite;
    suite.keyExchange = connection.aiExch;
    suite.suiteName.assign(cipher.szCipherSuite,
                           wcsnlen(cipher.szCipherSuite, std::size(cipher.szCipherSuite)));
    const Text refusal = NegotiatedRefusal(suite);
    if (!refusal.empty()) {
        throw Failure::Tls(TlsFailure::Handshake, refusal);
    }
}

bool SchannelStream::HandshakeUntilDone(std::chrono::steady_clock::time_point deadline) {
    SECURITY_STATUS status = SEC_I_CONTINUE_NEEDED;
    // The first step goes on what has arrived, which for the ClientHello
    // is nothing.
    bool first = true;
    for (;;) {
        if (!first && m_incoming.empty() && !ReadMore(deadline)) {
            return false;
        }
        first = false;
        while (!Step(status)) {
            if (!ReadMore(deadline)) {
                return false;
            }
        }
        if (status == SEC_E_OK) {
            return true;
        }
    }
}

void FreeOutput(SecBuffer (&out)[2]) {
    for (SecBuffer& buffer : out) {
        if (buffer.pvBuffer != nullptr) {
            FreeContextBuffer(buffer.pvBuffer);
            buffer.pvBuffer = nullptr;
        }
    }
}

SECURITY_STATUS SchannelStream::CallHandshake(SecBuffer (&in)[2], SecBuffer (&out)[2]) {
    SecBufferDesc inDesc{SECBUFFER_VERSION, 2, in};
    SecBufferDesc outDesc{SECBUFFER_VERSION, 2, out};
    ULONG attributes = 0;
    const bool first = !m_hasContext;
    wchar_t* target = first && !m_target.empty() ? m_target.data() : nullptr;
    const SECURITY_STATUS status = InitializeSecurityContextW(
        &m_trust.Credentials(), first ? nullptr : &m_context, target, kRequest, 0, 0,
        first ? nullptr : &inDesc, 0, &m_context, &outDesc, &attributes, nullptr);
    m_hasContext = true;
    return status;
}

bool SchannelStream::Step(SECURITY_STATUS& status) {
    if (!StartsLikeARecord(m_incoming)) {
        // Schannel would wait for the rest of a record that is none.
        throw Failure::Tls(TlsFailure::Handshake, "wrong version number");
    }
    // The peer's refusal in its own words, which Schannel does not pass on.
    if (const int alert = PlainFatalAlert(m_incoming); alert >= 0) {
        throw Failure::Tls(TlsFailure::Handshake, AlertReason(static_cast<unsigned char>(alert)));
    }
    SecBuffer in[2] = {
        {static_cast<unsigned long>(m_incoming.size()), SECBUFFER_TOKEN, m_incoming.data()},
        {0, SECBUFFER_EMPTY, nullptr}};
    SecBuffer out[2] = {{0, SECBUFFER_TOKEN, nullptr}, {0, SECBUFFER_ALERT, nullptr}};
    const bool first = !m_hasContext;
    status = CallHandshake(in, out);
    if (status == SEC_E_INCOMPLETE_MESSAGE && !first && m_incoming.empty()) {
        // A renegotiation the peer asked for, with nothing more in hand:
        // Windows starts it on the empty input. Wine starts it on neither,
        // and the peer would wait for it as long as the reply is waited for.
        FreeOutput(out);
        throw Failure::Tls(
            TlsFailure::Record,
            StatusSentence("Schannel cannot start the renegotiation the peer asks for", status));
    }
    if (status == SEC_I_INCOMPLETE_CREDENTIALS && !m_askedForCertificate) {
        // The server asks for a certificate: it gets none, and says whether
        // it goes on without. The same input goes in again.
        m_askedForCertificate = true;
        FreeOutput(out);
        return Step(status);
    }
    if (status == SEC_E_INCOMPLETE_MESSAGE) {
        FreeOutput(out);
        return false;
    }
    // The alert, when there is one, tells the peer why; the failure below
    // tells the user.
    SendToken(out[0]);
    FreeOutput(out);
    if (status != SEC_E_OK && status != SEC_I_CONTINUE_NEEDED) {
        throw Failure::Tls(TlsFailure::Handshake, m_handshakeReceived > kLargeHandshake
                                                      ? LargeHandshakeReason(status)
                                                      : HandshakeReason(status));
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
    const std::size_t before = m_incoming.size();
    const bool more = m_connection.ReadSome(m_incoming, kMaxRecordRead, Left(deadline));
    if (!m_secured) {
        m_handshakeReceived += m_incoming.size() - before;
    }
    return more;
}

Text SchannelStream::LargeHandshakeReason(SECURITY_STATUS status) const {
    char text[128];
    std::snprintf(text, sizeof text,
                  "the server's handshake (%zu KiB) is larger than this system's TLS takes "
                  "(Schannel status 0x%08lX)",
                  m_handshakeReceived / 1024, static_cast<unsigned long>(status));
    return text;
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
        // The request in the clear until it is encrypted in place, so a
        // failed encryption leaves no password behind.
        Secret record;
        record.Resize(m_sizes.cbHeader + size + m_sizes.cbTrailer);
        char* const start = record.Data();
        std::copy_n(bytes.data(), size, start + m_sizes.cbHeader);
        SecBuffer parts[4] = {
            {m_sizes.cbHeader, SECBUFFER_STREAM_HEADER, start},
            {static_cast<unsigned long>(size), SECBUFFER_DATA, start + m_sizes.cbHeader},
            {m_sizes.cbTrailer, SECBUFFER_STREAM_TRAILER, start + m_sizes.cbHeader + size},
            {0, SECBUFFER_EMPTY, nullptr}};
        SecBufferDesc desc{SECBUFFER_VERSION, 4, parts};
        const SECURITY_STATUS status = EncryptMessage(&m_context, 0, &desc, 0);
        if (status != SEC_E_OK) {
            throw Failure::Tls(TlsFailure::Record,
                               StatusSentence("Schannel could not encrypt", status));
        }
        record.Resize(parts[0].cbBuffer + parts[1].cbBuffer + parts[2].cbBuffer);
        m_connection.Write(record.View());
        bytes.remove_prefix(size);
    }
}

bool SchannelStream::DecryptRecord(std::chrono::steady_clock::time_point deadline) {
    if (!StartsLikeARecord(m_incoming)) {
        // Schannel would wait for the rest of a record that is none.
        m_peerClosed = true;
        throw Failure::Tls(TlsFailure::Record, "wrong version number");
    }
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
    if (status == SEC_I_RENEGOTIATE && !Renegotiate(deadline)) {
        m_peerClosed = true;
        m_cutShort = true;
    }
    return true;
}

bool SchannelStream::Renegotiate(std::chrono::steady_clock::time_point deadline) {
    try {
        if (!HandshakeUntilDone(deadline)) {
            return false;
        }
        SecPkgContext_ConnectionInfo connection{};
        if (QueryContextAttributesW(&m_context, SECPKG_ATTR_CONNECTION_INFO, &connection) ==
                SEC_E_OK &&
            (connection.dwProtocol & SP_PROT_TLS1_3_CLIENT) != 0) {
            // TLS 1.3 has no renegotiation: a session ticket or a key update
            // changes nothing that was checked.
            return true;
        }
        // A renegotiation may bring another suite and another certificate.
        CheckSecured();
    } catch (const Failure&) {
        m_peerClosed = true;
        throw;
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
        if (!m_incoming.empty() && DecryptRecord(deadline)) {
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
