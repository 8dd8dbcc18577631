#pragma once
// The real proxies and the real HTTP server of the peer tests, each started
// on a free 127.0.0.1 port with a configuration written into a directory of
// its own, and stopped by pid when the object goes.

#include "tests/peers/PeerProcess.h"
#include "tests/support/TempDirectory.h"
#include "tests/support/TestCertificates.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace httpsms {

// Fake credentials a test proxy accepts; they never reach a log or the screen.
struct ProxyAccount {
    std::string userName;
    std::string password;
};

class PeerDaemon {
  public:
    PeerDaemon(std::string name, std::unique_ptr<TempDirectory> directory);
    ~PeerDaemon();
    PeerDaemon(const PeerDaemon&) = delete;
    PeerDaemon& operator=(const PeerDaemon&) = delete;

    const std::string& Name() const { return m_name; }
    int Port() const { return m_port; }
    const std::filesystem::path& Directory() const { return m_directory->Path(); }
    bool Running() { return m_process && m_process->Running(); }

    // Starts argv on `port` and waits until it accepts; throws
    // std::runtime_error naming the program, the reason and its log's end.
    void Start(std::vector<std::string> argv, int port);
    void Stop();

    // The end of the program's output and of the files named `*.log` in its
    // directory, for failure messages. These logs hold no password.
    std::string LogTail() const;

    // How many requests the daemon has logged so far, by the lines of
    // `logFile` in its directory that hold `marker` (every line when empty)
    // and `holding`, which tells one test's requests from all the others.
    void CountRequestsIn(std::string logFile, std::string marker);
    std::size_t LoggedRequests(std::string_view holding) const;

  private:
    std::string m_name;
    std::unique_ptr<TempDirectory> m_directory;
    std::unique_ptr<PeerProcess> m_process;
    int m_port = 0;
    std::string m_requestLog;
    std::string m_requestMarker;
};

// The configuration texts, kept apart from the starting so they can be read.
std::string TinyproxyConfig(const std::filesystem::path& directory, int port,
                            const ProxyAccount& account);
std::string SquidConfig(const std::filesystem::path& directory, int port,
                        const std::string& effectiveUser, bool requireLogin);
std::string NginxConfig(const std::filesystem::path& directory, int port);

// One TLS server of the TLS nginx: its port and certificate, and whether it
// speaks only TLS 1.0 and 1.1.
struct NginxTlsServer {
    int port = 0;
    ServerIdentity identity;
    bool oldProtocolsOnly = false;
};
std::string NginxTlsConfig(const std::filesystem::path& directory, int port,
                           const std::vector<NginxTlsServer>& servers);

// Each throws std::runtime_error with a clear message when its program is
// missing or does not come up; a test must then fail, never skip. A proxy
// with an empty account user name serves every client on loopback.
std::unique_ptr<PeerDaemon> StartTinyproxy(const ProxyAccount& account);
std::unique_ptr<PeerDaemon> StartSquid(const ProxyAccount& account);

// nginx answers every method with: /ok 200 and kNginxOkBody, /moved 302
// with a Location, /chunked 200 with kNginxChunkedBody chunked,
// /status its counters, else 404.
std::unique_ptr<PeerDaemon> StartNginx();
// What nginx's own status page counts since it started: the connections it
// accepted (the status request's own included) and the requests it served.
struct NginxCounters {
    long accepted = 0;
    long requests = 0;
};
NginxCounters ReadNginxCounters(const PeerDaemon& nginx);

// One nginx with the locations of StartNginx on a plain port (its Port(),
// for the status page) and over TLS on one port per certificate.
struct NginxTlsOrigins {
    std::unique_ptr<PeerDaemon> nginx;
    int good = 0;         // the test CA's certificate for localhost and 127.0.0.1
    int expired = 0;      // ... whose time has passed
    int notYetValid = 0;  // ... whose time has not come
    int otherName = 0;    // the test CA's certificate for other.example
    int selfSigned = 0;   // a self-signed one for localhost and 127.0.0.1
    int oldProtocols = 0; // the good certificate, TLS 1.0 and 1.1 only
};
NginxTlsOrigins StartNginxTls(const TestCertificates& certificates);

// What the TLS servers logged of each request, in order: its request line,
// Host and Proxy-Authorization (empty when absent), the TLS version, and
// whether the TLS session was resumed, and the port of the server that took it.
struct NginxSeenRequest {
    std::string requestLine;
    std::string host;
    std::string proxyAuthorization;
    std::string protocol;
    bool resumed = false;
    int port = 0;
};
std::vector<NginxSeenRequest> ReadNginxTlsRequests(const PeerDaemon& nginx);
// nginx logs a request a moment after its reply, so a count taken at once
// may still miss an earlier test's: waits up to 10 s for `expected` entries
// whose request line is `requestLine`, then gives those logged.
std::vector<NginxSeenRequest> WaitForNginxTlsRequests(const PeerDaemon& nginx,
                                                      std::string_view requestLine,
                                                      std::size_t expected);

inline constexpr const char* kNginxTlsRequestLog = "tls-requests.log";
inline constexpr const char* kNginxOkBody = "0:sent to nginx";
inline constexpr const char* kNginxChunkedBody = "7:chunked by nginx";
inline constexpr const char* kNginxMovedTarget = "http://127.0.0.1/elsewhere";

} // namespace httpsms
