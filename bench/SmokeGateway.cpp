// smoke-gateway: a one-connection-at-a-time stand-in for the gateway on
// 127.0.0.1 (port chosen at run time) for the smoke runs of exchange-bench
// and its peers.
//
//   smoke-gateway --expect N [--any-header-order] [--tls] -- PROGRAM ARGS...
//
// Starts PROGRAM ARGS --url http://127.0.0.1:PORT/send, answers every
// request with 200 and "0:ok" (Connection: close), and checks that each
// request is byte for byte the one the bench inputs must produce, header
// order included unless --any-header-order (for a peer that writes the
// same headers in an order of its own). With --tls it speaks TLS with a
// certificate of a throwaway CA, gives PROGRAM --url
// https://localhost:PORT/send --trust CA-FILE, and checks besides that
// every handshake named localhost, that every one after the first resumed
// a session, and that every connection ended with the client's
// close_notify. Exit code: the program's when it failed, else 1 when a
// request or a check was wrong or the count differs from N, else 0.

#include "bench/BenchRequest.h"
#include "bench/SmokeTls.h"

#include <algorithm>
#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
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

struct Settings {
    int expected = 0;
    bool anyHeaderOrder = false;
    bool tls = false;
    char** program = nullptr;
};

// What the gateway sees: a plain socket's bytes, or those TLS carries.
using ReadSome = std::function<long(char*, std::size_t)>;

const char* Host(const Settings& settings) {
    return settings.tls ? "localhost" : "127.0.0.1";
}

std::string ExpectedRequest(const Settings& settings, int port) {
    return httpsms::bench::BenchRequest(std::string(Host(settings)) + ":" + std::to_string(port),
                                        "/send");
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

// Reads the head and as many body bytes as the bench body has, each read
// bounded by the socket's 5 s limit.
std::string ReadRequest(const ReadSome& readSome) {
    std::string request;
    std::size_t wanted = std::string::npos;
    char buffer[4096];
    while (request.size() < wanted && request.size() < 65536) {
        const long got = readSome(buffer, sizeof buffer);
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
    // --tls only
    int resumed = 0;
    int otherName = 0;
    int closeNotify = 0;
};

void CheckRequest(const Settings& settings, int port, const std::string& request, Served& served) {
    ++served.requests;
    const std::string expected = ExpectedRequest(settings, port);
    const bool same = settings.anyHeaderOrder ? OrderFreeParts(request) == OrderFreeParts(expected)
                                              : request == expected;
    if (!same && served.wrong++ == 0) {
        ReportDifference(request, expected);
    }
}

// Without TCP_NODELAY our close_notify, a small write after the reply,
// would wait for the client's delayed ACK (40 ms) before it left.
int AcceptWithLimit(int listener) {
    const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) {
        timeval limit{5, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        const int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    return fd;
}

void ServeOne(int listener, int port, const Settings& settings, Served& served) {
    const int fd = AcceptWithLimit(listener);
    if (fd < 0) {
        return;
    }
    CheckRequest(settings, port,
                 ReadRequest([fd](char* into, std::size_t size) { return read(fd, into, size); }),
                 served);
    if (write(fd, kReply.data(), kReply.size()) < 0) {
        std::perror("smoke-gateway: write");
    }
    close(fd);
}

// Our close_notify first, then the client's awaited, so that a client
// that reads until the gateway closes gets its end.
void ServeOneTls(int listener, int port, const Settings& settings,
                 const httpsms::bench::SmokeTls& tls, Served& served) {
    const int fd = AcceptWithLimit(listener);
    if (fd < 0) {
        return;
    }
    SSL* ssl = SSL_new(tls.Context());
    if (ssl == nullptr || SSL_set_fd(ssl, fd) != 1 || SSL_accept(ssl) != 1) {
        ++served.requests;
        if (served.wrong++ == 0) {
            std::fprintf(stderr, "smoke-gateway: a TLS handshake failed\n");
        }
    } else {
        const char* name = SSL_get_servername(ssl, TLSEXT_NAMETYPE_host_name);
        served.otherName += name == nullptr || std::strcmp(name, "localhost") != 0;
        served.resumed += SSL_session_reused(ssl);
        CheckRequest(settings, port, ReadRequest([ssl](char* into, std::size_t size) {
                         return static_cast<long>(SSL_read(ssl, into, static_cast<int>(size)));
                     }),
                     served);
        if (SSL_write(ssl, kReply.data(), static_cast<int>(kReply.size())) <= 0) {
            std::fprintf(stderr, "smoke-gateway: SSL_write failed\n");
        }
        if (SSL_shutdown(ssl) == 0) {
            served.closeNotify += SSL_shutdown(ssl) == 1;
        } else {
            ++served.closeNotify;
        }
    }
    SSL_free(ssl);
    close(fd);
}

pid_t StartProgram(const Settings& settings, int port, const std::string& caFile) {
    std::vector<std::string> added = {"--url", std::string(settings.tls ? "https://" : "http://") +
                                                   Host(settings) + ":" + std::to_string(port) +
                                                   "/send"};
    if (settings.tls) {
        added.insert(added.end(), {"--trust", caFile});
    }
    std::vector<char*> args;
    for (char** arg = settings.program; *arg != nullptr; ++arg) {
        args.push_back(*arg);
    }
    for (std::string& arg : added) {
        args.push_back(arg.data());
    }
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

// Exits with 2 after the usage line for a command line it does not know.
Settings ParseSettings(int argc, char** argv) {
    Settings settings;
    int at = 3;
    if (argc > 2 && std::strcmp(argv[1], "--expect") == 0) {
        settings.expected = std::atoi(argv[2]);
        for (; at < argc && std::strcmp(argv[at], "--") != 0; ++at) {
            if (std::strcmp(argv[at], "--any-header-order") == 0) {
                settings.anyHeaderOrder = true;
            } else if (std::strcmp(argv[at], "--tls") == 0) {
                settings.tls = true;
            } else {
                break;
            }
        }
    }
    if (at + 1 >= argc || std::strcmp(argv[at], "--") != 0) {
        std::fprintf(stderr, "usage: smoke-gateway --expect N [--any-header-order] [--tls] -- "
                             "PROGRAM ARGS...\n");
        std::exit(2);
    }
    settings.program = argv + at + 1;
    return settings;
}

// True when every TLS check held, after a message for each that did not.
bool TlsChecksHeld(const Served& served) {
    std::fprintf(stderr, "smoke-gateway: %d resumed, %d close_notify, %d without SNI localhost\n",
                 served.resumed, served.closeNotify, served.otherName);
    return served.requests > 0 && served.resumed == served.requests - 1 &&
           served.closeNotify == served.requests && served.otherName == 0;
}

} // namespace

int main(int argc, char** argv) {
    const Settings settings = ParseSettings(argc, argv);
    std::optional<httpsms::bench::SmokeTls> tls;
    if (settings.tls) {
        tls.emplace();
        // A client may have closed before our close_notify reaches it.
        std::signal(SIGPIPE, SIG_IGN);
    }
    int port = 0;
    const int listener = ListenOnLoopback(port);
    const pid_t child = StartProgram(settings, port, tls ? tls->CaFile() : std::string());
    Served served;
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        pollfd waiting{listener, POLLIN, 0};
        if (poll(&waiting, 1, 50) > 0) {
            if (tls) {
                ServeOneTls(listener, port, settings, *tls, served);
            } else {
                ServeOne(listener, port, settings, served);
            }
        }
    }
    close(listener);
    std::fprintf(stderr, "smoke-gateway: %d requests, %d wrong\n", served.requests, served.wrong);
    const bool tlsHeld = !tls || TlsChecksHeld(served);
    const int programCode = ExitCodeOf(status);
    if (programCode != 0) {
        return programCode;
    }
    return (served.wrong > 0 || served.requests != settings.expected || !tlsHeld) ? 1 : 0;
}
