// smoke-gateway: a one-connection-at-a-time stand-in for the gateway on
// 127.0.0.1 (port chosen at run time) for the smoke runs of exchange-bench
// and its peers.
//
//   smoke-gateway --expect N [--any-header-order] -- PROGRAM ARGS...
//
// Starts PROGRAM ARGS --url http://127.0.0.1:PORT/send, answers every
// request with 200 and "0:ok" (Connection: close), and checks that each
// request is byte for byte the one the bench inputs must produce, header
// order included unless --any-header-order (for a peer that writes the
// same headers in an order of its own). Exit code: the program's when it
// failed, else 1 when a request was wrong or the count differs from N,
// else 0.

#include "bench/BenchRequest.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr std::string_view kReply =
    "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 4\r\n"
    "Connection: close\r\n\r\n0:ok";

std::string ExpectedRequest(int port) {
    return httpsms::bench::BenchRequest("127.0.0.1:" + std::to_string(port), "/send");
}

// The request line first, then the header lines sorted, then the body: the
// same for two requests that differ only in the order of their headers.
std::vector<std::string> OrderFreeParts(const std::string& request) {
    const std::size_t headEnd = request.find("\r\n\r\n");
    if (headEnd == std::string::npos) {
        return {request};
    }
    std::vector<std::string> parts;
    for (std::size_t at = 0; at <= headEnd;) {
        const std::size_t lineEnd = request.find("\r\n", at);
        parts.push_back(request.substr(at, lineEnd - at));
        at = lineEnd + 2;
    }
    std::sort(parts.begin() + 1, parts.end());
    parts.push_back(request.substr(headEnd + 4));
    return parts;
}

int ListenOnLoopback(int& port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(fd, 16) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::perror("smoke-gateway: listen");
        std::exit(2);
    }
    port = ntohs(address.sin_port);
    return fd;
}

// Reads the head and as many body bytes as its Content-Length names (the
// expected length when there is none), bounded by a 5 s wait for each read.
std::string ReadRequest(int fd) {
    timeval limit{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    std::string request;
    std::size_t wanted = std::string::npos;
    char buffer[4096];
    while (request.size() < wanted && request.size() < 65536) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        request.append(buffer, static_cast<std::size_t>(got));
        const std::size_t headEnd = request.find("\r\n\r\n");
        if (headEnd != std::string::npos) {
            wanted = headEnd + 4 + httpsms::bench::kBenchBody.size();
        }
    }
    return request;
}

// Shows the head only: the body holds a password, even a fake one.
void ReportDifference(const std::string& request, const std::string& expected) {
    const std::size_t headEnd = request.find("\r\n\r\n");
    const std::string head = request.substr(0, headEnd);
    const bool sameHead = head == expected.substr(0, expected.find("\r\n\r\n"));
    std::fprintf(stderr, "smoke-gateway: unexpected request (%s, %zu bytes); its head:\n%s\n",
                 sameHead ? "head as expected, body differs" : "head differs", request.size(),
                 head.c_str());
}

struct Served {
    int requests = 0;
    int wrong = 0;
};

void ServeOne(int listener, int port, bool anyHeaderOrder, Served& served) {
    const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
        return;
    }
    const std::string request = ReadRequest(fd);
    ++served.requests;
    const std::string expected = ExpectedRequest(port);
    const bool same =
        anyHeaderOrder ? OrderFreeParts(request) == OrderFreeParts(expected) : request == expected;
    if (!same && served.wrong++ == 0) {
        ReportDifference(request, expected);
    }
    if (write(fd, kReply.data(), kReply.size()) < 0) {
        std::perror("smoke-gateway: write");
    }
    close(fd);
}

pid_t StartProgram(char** programArgs, int port) {
    std::vector<char*> args;
    for (char** arg = programArgs; *arg != nullptr; ++arg) {
        args.push_back(*arg);
    }
    std::string flag = "--url";
    std::string url = "http://127.0.0.1:" + std::to_string(port) + "/send";
    args.push_back(flag.data());
    args.push_back(url.data());
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) {
        std::perror("smoke-gateway: spawn");
        std::exit(2);
    }
    return pid;
}

int ExitCodeOf(int status) {
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

} // namespace

int main(int argc, char** argv) {
    const bool anyHeaderOrder = argc > 3 && std::strcmp(argv[3], "--any-header-order") == 0;
    const int programAt = anyHeaderOrder ? 5 : 4;
    if (argc <= programAt || std::strcmp(argv[1], "--expect") != 0 ||
        std::strcmp(argv[programAt - 1], "--") != 0) {
        std::fprintf(stderr,
                     "usage: smoke-gateway --expect N [--any-header-order] -- PROGRAM ARGS...\n");
        return 2;
    }
    const int expected = std::atoi(argv[2]);
    int port = 0;
    const int listener = ListenOnLoopback(port);
    const pid_t child = StartProgram(argv + programAt, port);
    Served served;
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        pollfd waiting{listener, POLLIN, 0};
        if (poll(&waiting, 1, 50) > 0) {
            ServeOne(listener, port, anyHeaderOrder, served);
        }
    }
    close(listener);
    std::fprintf(stderr, "smoke-gateway: %d requests, %d wrong\n", served.requests, served.wrong);
    const int programCode = ExitCodeOf(status);
    if (programCode != 0) {
        return programCode;
    }
    return (served.wrong > 0 || served.requests != expected) ? 1 : 0;
}
