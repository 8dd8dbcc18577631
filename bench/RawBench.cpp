// raw-bench: the floor for one exchange on this machine. Per post: socket,
// connect, one write of the request exchange-bench's inputs make, read until
// the gateway closes, close; blocking sockets and no HTTP parsing beyond the
// status line's start and the body's end. It needs a gateway that closes
// after each reply, as bench/compare's nginx does, and a dotted IPv4 host.

#include "bench/BenchHarness.h"
#include "bench/BenchRequest.h"
#include "sending/Text.h"
#include "sending/http/Url.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <netinet/in.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

using namespace httpsms::bench;

// The floor makes one write: on a new connection a request this small
// always goes in one piece, so a short write is counted as a failure
// rather than looped over.
bool WriteInOne(int fd, std::string_view bytes) {
    return write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

// Appends to `reply` until the peer closes; false on a read error.
bool ReadToClose(int fd, std::string& reply) {
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            return true;
        }
        reply.append(buffer, static_cast<std::size_t>(got));
    }
}

class RawExchange {
  public:
    RawExchange(const sockaddr_in& gateway, std::string request)
        : m_gateway(gateway), m_request(std::move(request)) {
        m_reply.reserve(4096);
    }

    bool operator()() {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            return false;
        }
        // The program's 30 s read limit, so that a stuck gateway cannot hold
        // the run.
        const timeval limit{30, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        m_reply.clear();
        const bool done =
            connect(fd, reinterpret_cast<const sockaddr*>(&m_gateway), sizeof m_gateway) == 0 &&
            WriteInOne(fd, m_request) && ReadToClose(fd, m_reply);
        close(fd);
        const std::string_view reply = m_reply;
        return done && reply.starts_with("HTTP/1.1 200 ") && reply.ends_with(kBenchReplyText);
    }

  private:
    sockaddr_in m_gateway;
    std::string m_request;
    std::string m_reply;
};

// False, after a message on stderr, for anything but http with a dotted
// IPv4 host.
bool GatewayFromUrl(const std::string& address, sockaddr_in& gateway, std::string& request) {
    httpsms::Url url;
    try {
        url = httpsms::ParseUrl(address);
    } catch (const httpsms::Failure& failure) {
        std::fprintf(stderr, "raw-bench: --url: %s\n", failure.what());
        return false;
    }
    gateway = {};
    gateway.sin_family = AF_INET;
    gateway.sin_port = htons(static_cast<std::uint16_t>(url.port));
    if (url.scheme != "http" || inet_pton(AF_INET, url.host.c_str(), &gateway.sin_addr) != 1) {
        std::fprintf(stderr, "raw-bench: --url must be http://A.B.C.D[:PORT]/PATH\n");
        return false;
    }
    request = BenchRequest(httpsms::HostHeaderValue(url), url.path);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const HarnessOptions options = ParseHarnessOptions(argc, argv, "raw");
    sockaddr_in gateway{};
    std::string request;
    if (!GatewayFromUrl(options.url, gateway, request)) {
        return 2;
    }
    RawExchange one(gateway, std::move(request));
    return ReportFigures(options, RunTimedLoop(options, one));
}
