// The command line's dialer: TLS from its module, taken up at the first
// https connection and not before.

#include "sending/GatewayExchange.h"
#include "sending/net/TlsModule.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/PostOutcome.h"
#include "tests/support/TestCertificates.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <string>

namespace httpsms {
namespace {

bool TlsModuleLoaded() {
    void* handle = dlopen(kTlsModuleFile, RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) {
        return false;
    }
    dlclose(handle);
    return true;
}

ExchangeSettings WithLoopbackLimits(Text sendAddress) {
    ExchangeSettings settings = ShortLimits(std::move(sendAddress));
    // Room for a handshake on a busy machine.
    settings.readTimeout = std::chrono::milliseconds(2000);
    settings.connectTimeout = std::chrono::milliseconds(2000);
    settings.trustedCertificates = SharedTestCertificates().TrustedPem();
    return settings;
}

const Text kReply = "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n0:ok";

// One test, in this order, so that the first half sees the module unloaded
// whatever ran before it in this process.
TEST(TlsModuleTest, AnHttpPostLoadsNoTlsAndAnHttpsPostLoadsTheModule) {
    if (TlsModuleLoaded()) {
        GTEST_SKIP() << "an earlier test of this process loaded " << kTlsModuleFile;
    }
    LoopbackServer plain({ScriptedExchange(kReply)});
    const ExchangeSettings plainSettings = WithLoopbackLimits(plain.Url("/send"));
    GatewayExchange plainExchange(plainSettings, MakeNetworkDialerLoadingTls(plainSettings));
    PostOutcome outcome = Post(plainExchange);
    EXPECT_EQ(outcome.failure, "");
    EXPECT_EQ(outcome.replyText, "0:ok");
    EXPECT_FALSE(TlsModuleLoaded());

    LoopbackServer secured(SharedTestCertificates().Good(), {ScriptedExchange(kReply)});
    const ExchangeSettings securedSettings =
        WithLoopbackLimits("https://localhost:" + std::to_string(secured.Port()) + "/send");
    GatewayExchange securedExchange(securedSettings, MakeNetworkDialerLoadingTls(securedSettings));
    outcome = Post(securedExchange);
    EXPECT_EQ(outcome.failure, "");
    EXPECT_EQ(outcome.replyText, "0:ok");
    EXPECT_TRUE(TlsModuleLoaded());
    ASSERT_EQ(secured.Requests().size(), 1u);
    EXPECT_EQ(secured.Requests()[0].rfind("POST /send HTTP/1.1\r\n", 0), 0u);
    ASSERT_EQ(secured.TlsConnections().size(), 1u);
    EXPECT_TRUE(secured.TlsConnections()[0].handshakeDone);
}

// The module's trust is the linked library's: a certificate the exchange
// does not trust fails the handshake there as it does in every other
// program.
TEST(TlsModuleTest, AnUntrustedCertificateFailsAsTls) {
    LoopbackServer secured(SharedTestCertificates().Good(), {ScriptedExchange(kReply)});
    ExchangeSettings settings =
        WithLoopbackLimits("https://localhost:" + std::to_string(secured.Port()) + "/send");
    settings.trustedCertificates.clear();
    GatewayExchange exchange(settings, MakeNetworkDialerLoadingTls(settings));
    const PostOutcome outcome = Post(exchange);
    EXPECT_EQ(outcome.failureKind, FailureKind::Tls);
    EXPECT_TRUE(secured.Requests().empty() || secured.Requests()[0].empty());
}

} // namespace
} // namespace httpsms
