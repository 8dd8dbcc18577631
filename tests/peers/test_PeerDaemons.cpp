/*
 * Starts a daemon, sends it one raw HTTP request and compares the status it answers, then stops it
 * and checks that its port takes no more connections. One test body serves all the daemons; the
 * table at the end supplies the start function, request and expected status.
 */
#include "tests/peers/PeerDaemons.h"
#include "tests/peers/RawClient.h"

#include <functional>
#include <gtest/gtest.h>

namespace httpsms {
namespace {

using std::chrono::milliseconds;

struct DaemonCase {
    const char* name;
    std::function<std::unique_ptr<PeerDaemon>()> start;
    std::string probe;
    std::string expectedStatus;
};

const ProxyAccount kAccount{"peeruser", "fake-peer-secret"};

class PeerDaemonTest : public testing::TestWithParam<DaemonCase> {};

// The fixtures the peer tests stand on: the daemon really serves on
// loopback, and stopping it by pid leaves nothing listening.
TEST_P(PeerDaemonTest, ServesOnLoopbackAndIsGoneAfterStop) {
    std::unique_ptr<PeerDaemon> daemon;
    try {
        daemon = GetParam().start();
    } catch (const std::exception& error) {
        FAIL() << error.what();
    }
    const int port = daemon->Port();
    const std::string reply = ExchangeRaw(port, GetParam().probe, milliseconds{5000});
    // Dropping the eight characters of "HTTP/1.1" or "HTTP/1.0" leaves " 200 OK", so either
    // version passes.
    EXPECT_EQ(FirstLine(reply).substr(8), GetParam().expectedStatus) << daemon->LogTail();

    daemon->Stop();
    EXPECT_FALSE(daemon->Running());
    // A refused connect throws before the empty request is sent; a listener still there would let
    // the call return normally.
    EXPECT_THROW(ExchangeRaw(port, "", milliseconds{100}), std::runtime_error);
}

// The proxy probes carry no credentials although both proxies start with an account, so the
// refusal itself is the expected answer.
INSTANTIATE_TEST_SUITE_P(
    Daemons, PeerDaemonTest,
    testing::Values(
        DaemonCase{
            "Tinyproxy", [] { return StartTinyproxy(kAccount); },
            "GET http://127.0.0.1:9/ HTTP/1.1\r\nHost: 127.0.0.1:9\r\nConnection: close\r\n\r\n",
            " 407 Proxy Authentication Required"},
        DaemonCase{
            "Squid", [] { return StartSquid(kAccount); },
            "GET http://127.0.0.1:9/ HTTP/1.1\r\nHost: 127.0.0.1:9\r\nConnection: close\r\n\r\n",
            " 407 Proxy Authentication Required"},
        DaemonCase{"Nginx", [] { return StartNginx(); },
                   "GET /chunked HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n",
                   " 200 OK"}),
    [](const auto& testCase) { return testCase.param.name; });

} // namespace
} // namespace httpsms
