#include "sending/GatewayExchange.h"
#include "sending/net/NetworkDialing.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/PostOutcome.h"
#include "tests/support/TestCertificates.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>

namespace httpsms {
namespace {

using std::chrono::milliseconds;

constexpr int kBatches = 50;
constexpr int kBatchSize = 100;
// glibc keeps some freed memory; a leak of a few hundred bytes per exchange
// over the 4,900 exchanges after the baseline would still show.
constexpr long kRssToleranceKiB = 2048;

std::size_t OpenDescriptors() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

// A "Name:   value kB" line of /proc/self/status.
long StatusValue(const std::string& name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(name + ":", 0) == 0) {
            return std::stol(line.substr(name.size() + 1));
        }
    }
    return -1;
}

struct Usage {
    std::size_t descriptors;
    long threads;
    long rssKiB;
};

Usage MeasureUsage() {
    return {OpenDescriptors(), StatusValue("Threads"), StatusValue("VmRSS")};
}

using ServerMaker =
    std::function<std::unique_ptr<LoopbackServer>(std::vector<ScriptedExchange> script)>;

// Runs `batches` batches of kBatchSize posts through one exchange, each
// batch served by a fresh server posing as the proxy, so that what the server
// records does not add up; checks that nothing is left behind after the
// first batch and returns how many posts failed.
std::size_t SoakAndCheckUsage(GatewayExchange& exchange, int batches, const char* what,
                              const std::function<ScriptedExchange(int)>& reply,
                              const ServerMaker& makeServer) {
    std::size_t failures = 0;
    Usage baseline{};
    const auto start = std::chrono::steady_clock::now();
    for (int batch = 0; batch < batches; ++batch) {
        {
            std::vector<ScriptedExchange> script;
            for (int i = 0; i < kBatchSize; ++i) {
                script.push_back(reply(batch * kBatchSize + i));
            }
            const std::unique_ptr<LoopbackServer> server = makeServer(std::move(script));
            exchange.ApplyProxy("127.0.0.1", server->Port(), "soak", "fake-soak-secret");
            for (int i = 0; i < kBatchSize; ++i) {
                if (!Post(exchange).failure.empty()) {
                    ++failures;
                }
                exchange.DropConnection();
            }
            EXPECT_EQ(server->ConnectionCount(), static_cast<std::size_t>(kBatchSize));
        }
        if (batch == 0) {
            baseline = MeasureUsage();
        }
    }
    const Usage end = MeasureUsage();
    const auto elapsed =
        std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start);

    std::cout << batches * kBatchSize << " " << what << " (" << failures
              << " failed as scripted) in " << elapsed.count() << " ms; descriptors "
              << baseline.descriptors << " -> " << end.descriptors << ", threads "
              << baseline.threads << " -> " << end.threads << ", VmRSS " << baseline.rssKiB
              << " -> " << end.rssKiB << " KiB\n";
    EXPECT_EQ(end.descriptors, baseline.descriptors);
    EXPECT_EQ(end.threads, baseline.threads);
#ifndef __SANITIZE_ADDRESS__
    // The address sanitizer holds freed memory back on purpose.
    EXPECT_LE(end.rssKiB - baseline.rssKiB, kRssToleranceKiB);
#endif
    return failures;
}

// Every kind of ending an exchange can have, cycled through.
ScriptedExchange MixedReply(int index) {
    using enum AfterSend;
    const Text ok = "HTTP/1.1 200 OK\r\n";
    if (index % 1000 == 999) {
        return {"", StaySilent};
    }
    switch (index % 10) {
    case 0:
        return {ok + "Content-Length: 4\r\n\r\n0:ok", Close};
    case 1:
        return {ok + "Transfer-Encoding: chunked\r\n\r\n2\r\n0:\r\n2\r\nok\r\n0\r\n\r\n", Close};
    case 2:
        return {"HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found", Close};
    case 3:
        return {"HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1/x\r\nContent-Length: 0\r\n\r\n",
                Close};
    case 4: // many different cookies: the store must stay bounded
        return {ok + "Set-Cookie: c" + std::to_string(index) + "=" + Text(200, 'v') +
                    "\r\nContent-Length: 2\r\n\r\nok",
                KeepOpen};
    case 5:
        return {ok + "Connection: close\r\nContent-Length: 2\r\n\r\nok", KeepOpen};
    case 6:
        return {"", Reset};
    case 7:
        return {"", Close};
    case 8:
        return {"HTTP/1.1 100 Continue\r\n\r\n" + ok + "Content-Length: 2\r\n\r\nok", Close};
    default:
        return {ok + "Transfer-Encoding: chunked\r\n\r\n10\r\nabc", Reset};
    }
}

// One exchange for the whole soak, as the window holds one for the life of
// the process.
TEST(SoakTest, ThousandsOfMixedExchangesLeaveNothingBehind) {
    ExchangeSettings settings;
    settings.sendAddress = "http://127.0.0.1:9/api/send";
    settings.readTimeout = milliseconds{50};
    settings.connectTimeout = milliseconds{2000};
    settings.failureBodyTimeout = milliseconds{50};
    settings.idleSlice = milliseconds{10};
    settings.connectSlice = milliseconds{10};
    GatewayExchange exchange = MakeNetworkExchange(settings);

    const std::size_t failures =
        SoakAndCheckUsage(exchange, kBatches, "exchanges", MixedReply, [](auto script) {
            return std::make_unique<LoopbackServer>(std::move(script));
        });
    // Half the replies are scripted to fail (the silent ones among them).
    EXPECT_EQ(failures, static_cast<std::size_t>(kBatches * kBatchSize / 2));
}

// The endings of an https exchange through a proxy's tunnel, cycled
// through; half fail as scripted.
ScriptedExchange MixedTlsReply(int index) {
    using enum AfterSend;
    const Text ok = "HTTP/1.1 200 OK\r\n";
    ScriptedExchange script;
    switch (index % 10) {
    case 0:
        script = {ok + "Content-Length: 4\r\n\r\n0:ok", Close};
        break;
    case 1:
        script = {ok + "Transfer-Encoding: chunked\r\n\r\n2\r\n0:\r\n2\r\nok\r\n0\r\n\r\n",
                  CloseWithoutNotify};
        break;
    case 2:
        script = {"HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found", KeepOpen};
        break;
    case 3:
        script = {ok + "Connection: close\r\nContent-Length: 2\r\n\r\nok", KeepOpen};
        break;
    case 4:
        script = {"", Reset};
        break;
    case 5:
        script.tunnelReply = "HTTP/1.1 407 Proxy Authentication Required\r\n\r\n";
        return script;
    case 6:
        script = {ok + "Set-Cookie: s" + std::to_string(index) + "=" + Text(200, 'v') +
                      "; Secure\r\nContent-Length: 2\r\n\r\nok",
                  KeepOpen};
        break;
    case 7:
        script = {"", CloseWithoutNotify};
        break;
    case 8:
        script = {"HTTP/1.1 100 Continue\r\n\r\n" + ok + "Content-Length: 2\r\n\r\nok", Close};
        break;
    default: // cut short without close_notify, so it fails
        script = {ok + "Content-Length: 10\r\n\r\nabcd", CloseWithoutNotify};
        break;
    }
    script.tunnelReply = "HTTP/1.1 200 Connection established\r\n\r\n";
    return script;
}

// The same over TLS: each batch's server is a proxy whose tunnel leads to
// itself, a TLS server for localhost, so sessions are resumed within a
// batch and start afresh with the next.
TEST(SoakTest, AThousandHttpsExchangesLeaveNothingBehind) {
    constexpr int kTlsBatches = 10;
    const TestCertificates& certificates = SharedTestCertificates();
    ExchangeSettings settings;
    settings.sendAddress = "https://localhost/api/send";
    settings.trustedCertificates = certificates.TrustedPem();
    settings.readTimeout = milliseconds{5000};
    settings.connectTimeout = milliseconds{5000};
    settings.idleSlice = milliseconds{10};
    settings.connectSlice = milliseconds{10};
    GatewayExchange exchange = MakeNetworkExchange(settings);

    const std::size_t failures = SoakAndCheckUsage(
        exchange, kTlsBatches, "https exchanges", MixedTlsReply, [&](auto script) {
            return std::make_unique<LoopbackServer>(certificates.Good(), std::move(script));
        });
    EXPECT_EQ(failures, static_cast<std::size_t>(kTlsBatches * kBatchSize / 2));
}

} // namespace
} // namespace httpsms
