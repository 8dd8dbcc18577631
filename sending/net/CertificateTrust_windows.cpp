#include "sending/net/CertificateTrust_windows.h"

#include "sending/Failure.h"

#include <asio/ip/address.hpp>
#include <cstdio>
#include <memory>
#include <optional>

namespace httpsms {
namespace {

// The SSL policy's own flags (winhttp.h's), which it reads from its extra
// parameters whatever the header.
constexpr DWORD kIgnoreRevocation = 0x00000080;
constexpr DWORD kIgnoreUnknownCa = 0x00000100;
constexpr DWORD kIgnoreWrongUsage = 0x00000200;
constexpr DWORD kIgnoreDateInvalid = 0x00002000;

// What a chain that reaches a built-in certificate may report: the
// built-in certificates are not the system's roots.
constexpr DWORD kUntrusted = CERT_TRUST_IS_UNTRUSTED_ROOT | CERT_TRUST_IS_PARTIAL_CHAIN;

struct ChainFree {
    void operator()(const CERT_CHAIN_CONTEXT* chain) const { CertFreeCertificateChain(chain); }
};
using ChainPointer = std::unique_ptr<const CERT_CHAIN_CONTEXT, ChainFree>;

struct StoreClose {
    void operator()(HCERTSTORE store) const { CertCloseStore(store, 0); }
};
using StorePointer = std::unique_ptr<void, StoreClose>;

Text Sentence(const char* what, unsigned long code) {
    char text[128];
    std::snprintf(text, sizeof text, "%s (0x%08lX)", what, code);
    return text;
}

std::vector<std::string> PemBlocks(const Text& pem) {
    static const std::string kBegin = "-----BEGIN CERTIFICATE-----";
    static const std::string kEnd = "-----END CERTIFICATE-----";
    std::vector<std::string> blocks;
    for (std::size_t at = pem.find(kBegin); at != std::string::npos;
         at = pem.find(kBegin, at + 1)) {
        const std::size_t end = pem.find(kEnd, at);
        if (end == std::string::npos) {
            break;
        }
        blocks.push_back(pem.substr(at, end + kEnd.size() - at));
    }
    return blocks;
}

std::string Decoded(const std::string& block) {
    DWORD size = 0;
    if (!CryptStringToBinaryA(block.data(), static_cast<DWORD>(block.size()),
                              CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr, nullptr)) {
        return {};
    }
    std::string der(size, '\0');
    if (!CryptStringToBinaryA(block.data(), static_cast<DWORD>(block.size()),
                              CRYPT_STRING_BASE64HEADER, reinterpret_cast<BYTE*>(der.data()), &size,
                              nullptr, nullptr)) {
        return {};
    }
    der.resize(size);
    return der;
}

std::string_view Der(const CERT_CONTEXT& certificate) {
    return {reinterpret_cast<const char*>(certificate.pbCertEncoded), certificate.cbCertEncoded};
}

// The policy's verdict with `ignored` left out of it.
DWORD PolicyError(const CERT_CHAIN_CONTEXT* chain, const wchar_t* host, DWORD ignored,
                  DWORD policyFlags) {
    SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl{};
    ssl.cbSize = sizeof ssl;
    ssl.dwAuthType = AUTHTYPE_SERVER;
    ssl.fdwChecks = ignored;
    ssl.pwszServerName = const_cast<wchar_t*>(host);
    CERT_CHAIN_POLICY_PARA para{};
    para.cbSize = sizeof para;
    para.dwFlags = policyFlags;
    para.pvExtraPolicyPara = &ssl;
    CERT_CHAIN_POLICY_STATUS status{};
    status.cbSize = sizeof status;
    if (!CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain, &para, &status)) {
        return GetLastError() != 0 ? GetLastError() : static_cast<DWORD>(E_FAIL);
    }
    return status.dwError;
}

// Whether the leaf names the IP address `host` among its IP addresses: the
// SSL policy matches DNS names only.
bool NamesAddress(const CERT_CONTEXT& leaf, const asio::ip::address& address) {
    const CERT_EXTENSION* extension = CertFindExtension(
        szOID_SUBJECT_ALT_NAME2, leaf.pCertInfo->cExtension, leaf.pCertInfo->rgExtension);
    if (extension == nullptr) {
        return false;
    }
    CERT_ALT_NAME_INFO* names = nullptr;
    DWORD size = 0;
    if (!CryptDecodeObjectEx(X509_ASN_ENCODING, X509_ALTERNATE_NAME, extension->Value.pbData,
                             extension->Value.cbData, CRYPT_DECODE_ALLOC_FLAG, nullptr, &names,
                             &size)) {
        return false;
    }
    std::string wanted;
    if (address.is_v4()) {
        const auto bytes = address.to_v4().to_bytes();
        wanted.assign(bytes.begin(), bytes.end());
    } else {
        const auto bytes = address.to_v6().to_bytes();
        wanted.assign(bytes.begin(), bytes.end());
    }
    bool found = false;
    for (DWORD i = 0; i < names->cAltEntry && !found; ++i) {
        const CERT_ALT_NAME_ENTRY& entry = names->rgAltEntry[i];
        found = entry.dwAltNameChoice == CERT_ALT_NAME_IP_ADDRESS &&
                std::string_view(reinterpret_cast<const char*>(entry.IPAddress.pbData),
                                 entry.IPAddress.cbData) == wanted;
    }
    LocalFree(names);
    return found;
}

// An EC key's size from its point (Wine's CertGetPublicKeyLength knows
// only RSA's): one byte of form, then both coordinates, or one compressed.
DWORD KeyBits(const CERT_PUBLIC_KEY_INFO& key) {
    if (std::string_view(key.Algorithm.pszObjId) == szOID_ECC_PUBLIC_KEY) {
        const DWORD size = key.PublicKey.cbData;
        const BYTE form = size > 0 ? key.PublicKey.pbData[0] : 0;
        return size < 2 ? 0 : (form == 4 ? (size - 1) / 2 : size - 1) * 8;
    }
    return CertGetPublicKeyLength(X509_ASN_ENCODING, const_cast<CERT_PUBLIC_KEY_INFO*>(&key));
}

// The floor the Linux side gets from OpenSSL's security level 2: keys of
// 112-bit strength (RSA of 2048 bits, EC of 224), no SHA-1 or MD5
// signatures, for every certificate up to the trusted one. A trusted
// certificate's own signature is not looked at, as OpenSSL does.
Text WeaknessReason(const CERT_SIMPLE_CHAIN& chain, int trustedAt) {
    for (int i = 0; i <= trustedAt; ++i) {
        const CERT_INFO& info = *chain.rgpElement[i]->pCertContext->pCertInfo;
        const std::string_view key = info.SubjectPublicKeyInfo.Algorithm.pszObjId;
        const DWORD bits = KeyBits(info.SubjectPublicKeyInfo);
        const DWORD floor = key == szOID_RSA_RSA ? 2048 : key == szOID_ECC_PUBLIC_KEY ? 224 : 0;
        if (bits < floor) {
            return i == 0 ? "EE certificate key too weak" : "CA certificate key too weak";
        }
        const std::string_view signature = info.SignatureAlgorithm.pszObjId;
        const bool weak = signature == szOID_RSA_SHA1RSA || signature == szOID_RSA_MD5RSA ||
                          signature == szOID_ECDSA_SHA1 || signature == szOID_OIWSEC_sha1RSASign;
        if (weak && i < trustedAt) {
            return "CA signature digest algorithm too weak";
        }
    }
    return {};
}

// An element's own faults, in the order OpenSSL looks for them.
Text ElementReason(const CERT_CHAIN_ELEMENT& element) {
    const DWORD errors = element.TrustStatus.dwErrorStatus & ~kUntrusted;
    if (errors & CERT_TRUST_INVALID_BASIC_CONSTRAINTS) {
        return "invalid CA certificate";
    }
    if (errors & CERT_TRUST_IS_NOT_VALID_FOR_USAGE) {
        return "unsuitable certificate purpose";
    }
    if (errors & CERT_TRUST_IS_REVOKED) {
        return "certificate revoked";
    }
    if (errors & CERT_TRUST_IS_NOT_SIGNATURE_VALID) {
        return "certificate signature failure";
    }
    if (errors & CERT_TRUST_IS_NOT_TIME_VALID) {
        return CertVerifyTimeValidity(nullptr, element.pCertContext->pCertInfo) < 0
                   ? "certificate is not yet valid"
                   : "certificate has expired";
    }
    if (errors != 0) {
        return Sentence("the platform does not trust the certificate chain", errors);
    }
    return {};
}

// The chain from `leaf` through the certificates its store holds (those the
// peer sent) and the built-in ones; null, with `failure` saying why, when
// the platform cannot build it.
ChainPointer BuildChain(const CERT_CONTEXT* leaf, HCERTSTORE builtIn, Text& failure) {
    StorePointer extra(CertOpenStore(CERT_STORE_PROV_COLLECTION, 0, 0, 0, nullptr));
    if (!extra) {
        failure = Sentence("cannot make a certificate store", GetLastError());
        return nullptr;
    }
    CertAddStoreToCollection(extra.get(), leaf->hCertStore, 0, 0);
    if (builtIn != nullptr) {
        CertAddStoreToCollection(extra.get(), builtIn, 0, 0);
    }
    char serverAuth[] = szOID_PKIX_KP_SERVER_AUTH;
    char* usages[] = {serverAuth};
    CERT_CHAIN_PARA para{};
    para.cbSize = sizeof para;
    para.RequestedUsage.dwType = USAGE_MATCH_TYPE_OR;
    para.RequestedUsage.Usage.cUsageIdentifier = 1;
    para.RequestedUsage.Usage.rgpszUsageIdentifier = usages;
    const CERT_CHAIN_CONTEXT* built = nullptr;
    if (!CertGetCertificateChain(nullptr, leaf, nullptr, extra.get(), &para, 0, nullptr, &built)) {
        failure = Sentence("the platform cannot build the certificate chain", GetLastError());
        return nullptr;
    }
    return ChainPointer(built);
}

// The peer's host as the checks want it: an IP literal's address, and the
// name in wide characters for the policy.
struct PeerHost {
    explicit PeerHost(const Text& host) : wide(host.begin(), host.end()) {
        asio::error_code notAnAddress;
        const asio::ip::address parsed = asio::ip::make_address(host, notAnAddress);
        if (!notAnAddress) {
            address = parsed;
        }
    }

    std::wstring wide;
    std::optional<asio::ip::address> address;
};

// Why the leaf does not name the host; empty when it does.
Text NameMismatch(const CERT_CHAIN_CONTEXT& chain, const CERT_CONTEXT& leaf, const PeerHost& peer) {
    if (peer.address) {
        return NamesAddress(leaf, *peer.address) ? Text() : Text("IP address mismatch");
    }
    constexpr DWORD kAllButName =
        kIgnoreRevocation | kIgnoreUnknownCa | kIgnoreWrongUsage | kIgnoreDateInvalid;
    const DWORD error = PolicyError(&chain, peer.wide.c_str(), kAllButName,
                                    CERT_CHAIN_POLICY_IGNORE_ALL_NOT_TIME_VALID_FLAGS |
                                        CERT_CHAIN_POLICY_ALLOW_UNKNOWN_CA_FLAG |
                                        CERT_CHAIN_POLICY_IGNORE_WRONG_USAGE_FLAG);
    return error == static_cast<DWORD>(CERT_E_CN_NO_MATCH) ? Text("hostname mismatch") : Text();
}

// The policy has the last word on what the bits the other checks read do
// not show; an IP literal is no name for it to match.
Text PolicyReason(const CERT_CHAIN_CONTEXT& chain, const PeerHost& peer, bool builtIn) {
    const DWORD verdict = PolicyError(&chain, peer.address ? nullptr : peer.wide.c_str(),
                                      builtIn ? kIgnoreUnknownCa : 0,
                                      builtIn ? CERT_CHAIN_POLICY_ALLOW_UNKNOWN_CA_FLAG : 0);
    if (verdict != 0) {
        return Sentence("the platform's TLS policy refuses the certificate", verdict);
    }
    return {};
}

} // namespace

CertificateTrust::CertificateTrust(const Text& trustedCertificates) {
    if (trustedCertificates.empty()) {
        return;
    }
    m_builtIn = CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr);
    if (m_builtIn == nullptr) {
        throw Failure::Tls(TlsFailure::CertificateVerification,
                           Sentence("cannot make a certificate store", GetLastError()));
    }
    for (const std::string& block : PemBlocks(trustedCertificates)) {
        const std::string der = Decoded(block);
        if (der.empty() ||
            !CertAddEncodedCertificateToStore(
                m_builtIn, X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()),
                static_cast<DWORD>(der.size()), CERT_STORE_ADD_USE_EXISTING, nullptr)) {
            CertCloseStore(m_builtIn, 0);
            throw Failure::Tls(TlsFailure::CertificateVerification,
                               "cannot read the trusted certificates: a certificate is damaged");
        }
        m_builtInDer.push_back(der);
    }
    if (m_builtInDer.empty()) {
        CertCloseStore(m_builtIn, 0);
        throw Failure::Tls(TlsFailure::CertificateVerification,
                           "cannot read the trusted certificates: no certificate found");
    }
}

CertificateTrust::~CertificateTrust() {
    if (m_builtIn != nullptr) {
        CertCloseStore(m_builtIn, 0);
    }
}

int CertificateTrust::FirstBuiltIn(const CERT_SIMPLE_CHAIN& chain) const {
    for (DWORD i = 0; i < chain.cElement; ++i) {
        const std::string_view der = Der(*chain.rgpElement[i]->pCertContext);
        for (const std::string& builtIn : m_builtInDer) {
            if (der == builtIn) {
                return static_cast<int>(i);
            }
        }
    }
    return -1;
}

// Why a chain that reaches no trusted certificate is refused, as OpenSSL
// words it.
Text CertificateTrust::UntrustedReason(const CERT_SIMPLE_CHAIN& chain, int trustedAt) const {
    if (trustedAt >= 0) {
        return {};
    }
    const DWORD errors = chain.TrustStatus.dwErrorStatus;
    const bool endsAtItsOwnIssuer =
        (errors & CERT_TRUST_IS_PARTIAL_CHAIN) == 0 && (errors & CERT_TRUST_IS_UNTRUSTED_ROOT) != 0;
    if (!endsAtItsOwnIssuer) {
        return "unable to get local issuer certificate";
    }
    return chain.cElement == 1 ? "self-signed certificate"
                               : "self-signed certificate in certificate chain";
}

// With built-in certificates they alone are trusted: a chain the system
// trusts but that reaches none of them is refused too. Elements past the
// first built-in one do not count.
int CertificateTrust::TrustedAt(const CERT_CHAIN_CONTEXT& chain) const {
    const CERT_SIMPLE_CHAIN& simple = *chain.rgpChain[0];
    if (m_builtIn != nullptr) {
        return FirstBuiltIn(simple);
    }
    return (chain.TrustStatus.dwErrorStatus & kUntrusted) == 0
               ? static_cast<int>(simple.cElement) - 1
               : -1;
}

Text CertificateTrust::Refusal(const CERT_CONTEXT* leaf, const Text& host) const {
    Text failure;
    const ChainPointer chain = BuildChain(leaf, m_builtIn, failure);
    if (!chain) {
        return failure;
    }
    const CERT_SIMPLE_CHAIN& simple = *chain->rgpChain[0];
    const int trustedAt = TrustedAt(*chain);
    if (Text reason = UntrustedReason(simple, trustedAt); !reason.empty()) {
        return reason;
    }
    if (Text reason = WeaknessReason(simple, trustedAt); !reason.empty()) {
        return reason;
    }
    const PeerHost peer(host);
    if (Text reason = NameMismatch(*chain, *leaf, peer); !reason.empty()) {
        return reason;
    }
    for (int i = 0; i <= trustedAt; ++i) {
        if (Text reason = ElementReason(*simple.rgpElement[i]); !reason.empty()) {
            return reason;
        }
    }
    return PolicyReason(*chain, peer, m_builtIn != nullptr);
}

} // namespace httpsms
