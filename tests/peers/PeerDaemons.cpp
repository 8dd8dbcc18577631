/*
 * Runs real tinyproxy, squid and nginx processes on loopback ports for the peer tests and reads
 * back from their logs or status page what reached them. Each start function finds the program,
 * gives the daemon a temporary directory, and passes StartWithRetries a callback that writes the
 * configuration for a newly picked port and returns the command line. PeerDaemon owns the process
 * and the directory, and its Start returns once the port accepts or throws with the tails of the
 * logs. The log and marker that LoggedRequests counts by must be set with CountRequestsIn first.
 */
#include "tests/peers/PeerDaemons.h"

#include "tests/peers/RawClient.h"
#include "tests/support/LoopbackServer.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <pwd.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace httpsms {
namespace {

namespace fs = std::filesystem;

// Each wait gets the whole limit: Start's wait for the port and then squid's wait for its log
// line, so one squid attempt can take up to 40 seconds.
constexpr std::chrono::milliseconds kStartLimit{20000};
constexpr int kStartAttempts = 3;
constexpr std::size_t kTailBytes = 1500;

// The fallback is tried only when the search finds nothing, and only if it is executable. A
// missing program throws, so the test fails with a hint instead of passing without its peer.
fs::path RequireProgram(const std::string& name, const fs::path& fallback = {}) {
    fs::path program = FindProgram(name);
    if (program.empty() && !fallback.empty() && ::access(fallback.c_str(), X_OK) == 0) {
        program = fallback;
    }
    if (program.empty()) {
        throw std::runtime_error(name + " is not installed (scripts/install-deps installs it); "
                                        "the peer tests need it");
    }
    return program;
}

std::string Tail(const std::string& text) {
    // The cut is made by bytes, so the first line shown may start in its middle.
    return text.size() <= kTailBytes ? text : "..." + text.substr(text.size() - kTailBytes);
}

// Runs argv to its end with `input` on its stdin (so a password never shows
// in a process list) and gives its exit status, or -1.
int RunWithInput(std::vector<std::string> argv, const std::string& input) {
    // execv wants a null-terminated array of char pointers. These point into argv's own strings,
    // so argv must not change afterwards, and they are collected before the fork so that the child
    // has nothing to allocate.
    std::vector<char*> pointers;
    for (auto& argument : argv) {
        pointers.push_back(argument.data());
    }
    pointers.push_back(nullptr);
    int pipeFds[2];
    // With close-on-exec the started program keeps only the copy that dup2 makes as its stdin. If
    // it inherited the write end too, it would hold its own input open and never see the end of
    // it.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        return -1;
    }
    const pid_t pid = ::fork();
    // The child never returns from this block: if execv fails it exits with 127, which the caller
    // gets like any other non-zero status.
    if (pid == 0) {
        ::dup2(pipeFds[0], STDIN_FILENO);
        const int nullFd = ::open("/dev/null", O_WRONLY);
        ::dup2(nullFd, STDOUT_FILENO);
        ::dup2(nullFd, STDERR_FILENO);
        ::execv(pointers[0], pointers.data());
        ::_exit(127);
    }
    ::close(pipeFds[0]);
    // The parent closes its write end right after this, with or without input, and that close is
    // the end of input the program waits for.
    if (pid > 0 && !input.empty()) {
        const ssize_t written = ::write(pipeFds[1], input.data(), input.size());
        (void)written;
    }
    ::close(pipeFds[1]);
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    // A program ended by a signal has no exit status and is reported as -1, like a failed fork.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Squid refuses to run as root; it then drops to this user, which must be
// able to use the directory.
std::string SquidUserFor(const fs::path& directory) {
    // Without root there is no user to drop to; the empty name makes SquidConfig leave out
    // cache_effective_user.
    if (::geteuid() != 0) {
        return {};
    }
    for (const char* name : {"proxy", "nobody"}) {
        if (const passwd* entry = ::getpwnam(name)) {
            // Squid creates its logs and pid file in this directory after it has dropped root, so
            // the directory itself has to change owner.
            if (::chown(directory.c_str(), entry->pw_uid, entry->pw_gid) != 0) {
                throw std::runtime_error("cannot hand " + directory.string() + " to " + name);
            }
            return name;
        }
    }
    throw std::runtime_error("squid runs as root here and finds no user 'proxy' or 'nobody'");
}

// Gives the file the owner of its directory, so SquidUserFor must have run on the directory
// before. Without root nothing is done, as squid then runs as the same user that wrote the file.
void HandOver(const fs::path& file, const fs::path& directory) {
    struct stat owner {};
    if (::stat(directory.c_str(), &owner) == 0 && ::geteuid() == 0) {
        if (::chown(file.c_str(), owner.st_uid, owner.st_gid) != 0) {
            throw std::runtime_error("cannot hand over " + file.string());
        }
    }
}

// `confirm`, when given, throws std::runtime_error when the daemon that
// accepts on the port is not the one started.
void StartWithRetries(PeerDaemon& daemon,
                      const std::function<std::vector<std::string>(int port)>& prepare,
                      const std::function<void(PeerDaemon&)>& confirm = {}) {
    std::string reasons;
    for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
        // A new port for each attempt, since a port is only known to be unused at the moment it is
        // looked up.
        const int port = UnusedLoopbackPort();
        try {
            // The configuration names the port, so prepare has to write it again before every
            // start.
            daemon.Start(prepare(port), port);
            // A throw from confirm counts as a failed attempt, just like one from Start, and leads
            // to the next port.
            if (confirm) {
                confirm(daemon);
            }
            return;
        } catch (const std::runtime_error& error) {
            // Another process may have taken the free port in between.
            reasons = error.what();
        }
    }
    // Only the last attempt's reason is kept and reported.
    throw std::runtime_error(reasons);
}

} // namespace

// Takes over the directory but starts nothing; the process begins with Start, after the
// configuration has been written into that directory.
PeerDaemon::PeerDaemon(std::string name, std::unique_ptr<TempDirectory> directory)
    : m_name(std::move(name)), m_directory(std::move(directory)) {}

// The body runs before any member is destroyed, so the process has been stopped by the time its
// directory goes.
PeerDaemon::~PeerDaemon() {
    Stop();
}

void PeerDaemon::Start(std::vector<std::string> argv, int port) {
    // On a retry the process of the attempt before is still held here; it has to end before a new
    // one uses the same directory and output file.
    Stop();
    m_port = port;
    m_process = std::make_unique<PeerProcess>(std::move(argv), Directory() / "output.txt");
    try {
        WaitUntilAccepting(port, *m_process, kStartLimit);
    } catch (const std::runtime_error& error) {
        // Stopped before LogTail reads the files, so that the process no longer writes to them.
        m_process->Stop();
        throw std::runtime_error(m_name + " did not start: " + error.what() + "\n" + LogTail());
    }
}

// The stopped process object is kept, so a failed Start followed by a retry or the destructor
// calls PeerProcess::Stop again; that method must bear repeated calls.
void PeerDaemon::Stop() {
    if (m_process) {
        m_process->Stop();
    }
}

std::string PeerDaemon::LogTail() const {
    std::string tails;
    std::error_code error;
    // With the error code a directory that cannot be opened gives no tails instead of a second
    // exception, which would hide the failure being reported.
    for (const auto& entry : fs::directory_iterator(Directory(), error)) {
        const fs::path& file = entry.path();
        // Picks up logs such as cache.log, access.log and error.log. The configuration files and
        // squid's passwd file do not match, which keeps the account's password out of failure
        // messages.
        if (file.filename() == "output.txt" || file.extension() == ".log") {
            tails += "--- " + file.filename().string() + ":\n" + Tail(ReadFileBytes(file)) + "\n";
        }
    }
    return tails;
}

void PeerDaemon::CountRequestsIn(std::string logFile, std::string marker) {
    m_requestLog = std::move(logFile);
    m_requestMarker = std::move(marker);
}

// Reads the whole log again on each call and counts the lines that hold both the marker and the
// given text, as plain substrings in any order.
std::size_t PeerDaemon::LoggedRequests(std::string_view holding) const {
    const std::string log = ReadFileBytes(Directory() / m_requestLog);
    std::size_t count = 0;
    std::size_t start = 0;
    while (start < log.size()) {
        std::size_t end = log.find('\n', start);
        // A last line without a line break is counted too.
        if (end == std::string::npos) {
            end = log.size();
        }
        const std::string_view line = std::string_view(log).substr(start, end - start);
        if (line.find(m_requestMarker) != std::string_view::npos &&
            line.find(holding) != std::string_view::npos) {
            ++count;
        }
        start = end + 1;
    }
    return count;
}

// An account without a user name writes no BasicAuth line, so the proxy asks for no login. User
// name and password are separated by a space in that line, so neither may contain one.
std::string TinyproxyConfig(const fs::path& directory, int port, const ProxyAccount& account) {
    return "Port " + std::to_string(port) +
           "\n"
           "Listen 127.0.0.1\n"
           "Allow 127.0.0.1\n"
           "Timeout 30\n"
           "MaxClients 32\n"
           "LogLevel Info\n"
           "LogFile \"" +
           (directory / "tinyproxy.log").string() +
           "\"\n"
           "PidFile \"" +
           (directory / "tinyproxy.pid").string() + "\"\n" +
           (account.userName.empty()
                ? std::string()
                : "BasicAuth " + account.userName + " " + account.password + "\n");
}

// The files named here all lie in the given directory, apart from the login helper, so several
// squids can run side by side.
std::string SquidConfig(const fs::path& directory, int port, const std::string& effectiveUser,
                        bool requireLogin) {
    const std::string dir = directory.string();
    std::string config = "http_port 127.0.0.1:" + std::to_string(port) +
                         "\n"
                         "visible_hostname httpsms-peer-test\n";
    // Squid takes the first http_access line that matches, so the allow line must stand before
    // "deny all" below. The helper reads the passwd file, which StartSquid writes before squid
    // starts.
    if (requireLogin) {
        config += "auth_param basic program /usr/lib/squid/basic_ncsa_auth " + dir +
                  "/passwd\n"
                  "auth_param basic children 2 startup=1 idle=1\n"
                  "auth_param basic realm httpsms peer test\n"
                  "acl authenticated proxy_auth REQUIRED\n"
                  "http_access allow authenticated\n";
    } else {
        config += "http_access allow localhost\n";
    }
    // Without a cache each request has to go on to the origin, where the tests can see it. The
    // loopback name server keeps lookups on this machine, and a shutdown lifetime of 0 makes
    // stopping quick instead of waiting for open connections.
    config += "http_access deny all\n"
              "cache deny all\n"
              "cache_mem 8 MB\n"
              "memory_cache_shared off\n"
              "collapsed_forwarding_shared_entries_limit 0\n"
              "dns_nameservers 127.0.0.1\n"
              "pinger_enable off\n"
              "netdb_filename none\n"
              "shutdown_lifetime 0 seconds\n"
              "pid_filename " +
              dir + "/squid.pid\ncoredump_dir " + dir + "\ncache_log " + dir +
              "/cache.log\naccess_log stdio:" + dir + "/access.log\n";
    if (!effectiveUser.empty()) {
        config += "cache_effective_user " + effectiveUser + "\n";
    }
    return config;
}

namespace {

// Leaves the http block open: the caller adds its servers and must close the block. Without daemon
// and master process, nginx is the single process that was started, so stopping that one stops it
// entirely.
std::string NginxHead(const fs::path& directory) {
    const std::string dir = directory.string();
    std::string config = "daemon off;\nmaster_process off;\nworker_processes 1;\npid " + dir +
                         "/nginx.pid;\nerror_log " + dir + "/error.log info;\n";
    config += "events { worker_connections 64; }\nhttp {\n  access_log off;\n";
    // The built-in temporary paths lie in system folders that an ordinary user may not write to,
    // and nginx creates them as it starts.
    for (const char* temp : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"}) {
        config += "  " + std::string(temp) + "_temp_path " + dir + "/" + temp + ";\n";
    }
    return config;
}

// Every server, plain or TLS, gets the same locations, so a request can be repeated against each
// of them. The bodies go into nginx's double-quoted strings, so they must not hold a quote, a
// backslash or a "$", which nginx would interpret.
std::string NginxLocations() {
    std::string config;
    config += "    location = /ok { default_type text/plain; return 200 \"" +
              std::string(kNginxOkBody) + "\"; }\n";
    config += "    location = /moved { return 302 " + std::string(kNginxMovedTarget) + "; }\n";
    // sub_filter drops the length, so nginx has to send the body chunked.
    config += "    location = /chunked { default_type text/html; sub_filter_once off;\n"
              "      sub_filter \"never-there\" \"x\"; return 200 \"" +
              std::string(kNginxChunkedBody) + "\"; }\n";
    // ReadNginxCounters fetches this page.
    config += "    location = /status { stub_status; }\n";
    config += "    location / { return 404; }\n";
    return config;
}

} // namespace

std::string NginxConfig(const fs::path& directory, int port) {
    std::string config = NginxHead(directory);
    config += "  server {\n    listen 127.0.0.1:" + std::to_string(port) + ";\n";
    // The first brace closes the server, the second the http block that NginxHead opened.
    config += NginxLocations() + "  }\n}\n";
    return config;
}

std::string NginxTlsConfig(const fs::path& directory, int port,
                           const std::vector<NginxTlsServer>& servers) {
    const std::string dir = directory.string();
    std::string config = NginxHead(directory);
    // ReadNginxTlsRequests splits these six fields at "|" and takes them by position, so a change
    // of order or number has to be made there as well. The Proxy-Authorization field shows whether
    // a login meant for the proxy got through to the origin.
    config += "  log_format seen '$request|$http_host|$http_proxy_authorization|$ssl_protocol|"
              "$ssl_session_reused|$server_port';\n";
    // This plain server is the one that Start probes and that serves the status page. It keeps
    // "access_log off" from NginxHead, so its requests stay out of the TLS log.
    config += "  server {\n    listen 127.0.0.1:" + std::to_string(port) + ";\n";
    config += NginxLocations() + "  }\n";
    for (const NginxTlsServer& server : servers) {
        config += "  server {\n    listen 127.0.0.1:" + std::to_string(server.port) + " ssl;\n";
        config += "    access_log " + dir + "/" + kNginxTlsRequestLog + " seen;\n";
        config += "    ssl_certificate " + server.identity.certificate.string() + ";\n";
        config += "    ssl_certificate_key " + server.identity.key.string() + ";\n";
        // The port in the zone's name gives each server its own session cache: port 40001 uses
        // "tls40001", and a session made with one origin is not shared with another.
        config += "    ssl_session_cache shared:tls" + std::to_string(server.port) + ":1m;\n";
        if (server.oldProtocolsOnly) {
            // OpenSSL 3 only speaks TLS 1.0 and 1.1 at security level 0.
            config += "    ssl_protocols TLSv1 TLSv1.1;\n    ssl_ciphers DEFAULT@SECLEVEL=0;\n";
        } else {
            config += "    ssl_protocols TLSv1.2 TLSv1.3;\n";
        }
        config += NginxLocations() + "  }\n";
    }
    config += "}\n";
    return config;
}

std::unique_ptr<PeerDaemon> StartTinyproxy(const ProxyAccount& account) {
    const fs::path program = RequireProgram("tinyproxy");
    auto daemon = std::make_unique<PeerDaemon>(
        "tinyproxy", std::make_unique<TempDirectory>("httpsms-tinyproxy"));
    const fs::path dir = daemon->Directory();
    StartWithRetries(*daemon, [&](int port) {
        WriteFileBytes(dir / "tinyproxy.conf", TinyproxyConfig(dir, port, account));
        // With -d tinyproxy stays in the foreground, so the process being watched and stopped is
        // the proxy itself.
        return std::vector<std::string>{program, "-d", "-c", dir / "tinyproxy.conf"};
    });
    // Only lines about a request are counted; a bare connection such as the start-up probe sends
    // none.
    daemon->CountRequestsIn("tinyproxy.log", "Request (file descriptor");
    return daemon;
}

namespace {

// Squid binds its port well after it starts; when another process took the
// port in between, what accepted there was that process, and squid stops.
void ConfirmSquidListens(PeerDaemon& squid) {
    const std::string listening = "Accepting HTTP Socket connections at ";
    // The space at the end stops a port from matching a longer one that begins with it: 3128 must
    // not be found in 31280.
    const std::string local = "local=127.0.0.1:" + std::to_string(squid.Port()) + " ";
    const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string log = ReadFileBytes(squid.Directory() / "cache.log");
        const std::size_t at = log.find(listening);
        // The address is looked for only from the listening message onward, so an earlier mention
        // of it in the log is not enough.
        if (at != std::string::npos && log.find(local, at) != std::string::npos) {
            return;
        }
        if (log.find("Cannot bind") != std::string::npos || !squid.Running()) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds{10});
    }
    // Taken before Stop, so that lines written during shutdown cannot push the reason out of the
    // short tail.
    const std::string tail = squid.LogTail();
    squid.Stop();
    throw std::runtime_error("squid did not take port " + std::to_string(squid.Port()) + "\n" +
                             tail);
}

} // namespace

std::unique_ptr<PeerDaemon> StartSquid(const ProxyAccount& account) {
    const fs::path program = RequireProgram("squid");
    const fs::path htpasswd = RequireProgram("htpasswd");
    // SquidConfig names this same path; checking it here gives a clear message instead of a squid
    // that fails to start.
    if (::access("/usr/lib/squid/basic_ncsa_auth", X_OK) != 0) {
        throw std::runtime_error("/usr/lib/squid/basic_ncsa_auth is missing (package squid)");
    }
    auto daemon =
        std::make_unique<PeerDaemon>("squid", std::make_unique<TempDirectory>("httpsms-squid"));
    const fs::path dir = daemon->Directory();
    // Has to come before the password file is written, because HandOver copies the owner this call
    // gives the directory.
    const std::string user = SquidUserFor(dir);
    const bool requireLogin = !account.userName.empty();
    const fs::path passwordFile = dir / "passwd";
    if (requireLogin) {
        // With -i htpasswd takes the password from stdin, which RunWithInput supplies; -c creates
        // the file anew and -m picks the MD5 form.
        if (RunWithInput({htpasswd, "-c", "-i", "-m", passwordFile, account.userName},
                         account.password) != 0) {
            throw std::runtime_error("htpasswd could not write squid's password file");
        }
        HandOver(passwordFile, dir);
    }
    // Squid names its shared memory after the service; one name per squid
    // keeps parallel or left-over runs, and two squids of one test, apart.
    static int started = 0;
    // In process 4321 the second squid is named "httpsmstest4321x2". The attempts of one
    // StartSquid call share a name. It is made of letters and digits only, as squid's -n requires.
    const std::string service =
        "httpsmstest" + std::to_string(::getpid()) + "x" + std::to_string(++started);
    StartWithRetries(
        *daemon,
        [&](int port) {
            WriteFileBytes(dir / "squid.conf", SquidConfig(dir, port, user, requireLogin));
            // With -N squid stays in the foreground as one process instead of leaving a daemon
            // behind.
            return std::vector<std::string>{program, "-N", "-n", service, "-f", dir / "squid.conf"};
        },
        ConfirmSquidListens);
    // Connections without a request (the start-up probe) are logged too.
    daemon->CountRequestsIn("access.log", " POST ");
    return daemon;
}

// The status request goes through the plain port and counts itself, so its own connection and
// request are in the numbers returned. Tests should compare two readings rather than rely on
// absolute values.
NginxCounters ReadNginxCounters(const PeerDaemon& nginx) {
    const std::string reply = ExchangeRaw(
        nginx.Port(), "GET /status HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n",
        std::chrono::milliseconds{5000});
    // "... server accepts handled requests\n A H R \n..."
    const std::size_t names = reply.find("requests");
    NginxCounters counters;
    // The 8 skips the word "requests" itself, and %*d reads the handled count without storing it:
    // "requests\n 5 5 7" gives accepted 5 and requests 7. The two stored numbers make sscanf
    // return 2.
    if (names == std::string::npos || std::sscanf(reply.c_str() + names + 8, " %ld %*d %ld",
                                                  &counters.accepted, &counters.requests) != 2) {
        throw std::runtime_error("nginx status page unreadable:\n" + reply);
    }
    return counters;
}

std::unique_ptr<PeerDaemon> StartNginx() {
    const fs::path program = RequireProgram("nginx");
    auto daemon =
        std::make_unique<PeerDaemon>("nginx", std::make_unique<TempDirectory>("httpsms-nginx"));
    const fs::path dir = daemon->Directory();
    StartWithRetries(*daemon, [&](int port) {
        WriteFileBytes(dir / "nginx.conf", NginxConfig(dir, port));
        // The error log is also given with -e because nginx opens one before it has read the
        // configuration, and the built-in path may not be writable.
        return std::vector<std::string>{program,           "-p", dir.string() + "/", "-e",
                                        dir / "error.log", "-c", dir / "nginx.conf"};
    });
    return daemon;
}

NginxTlsOrigins StartNginxTls(const TestCertificates& certificates) {
    const fs::path program = RequireProgram("nginx");
    NginxTlsOrigins origins;
    origins.nginx = std::make_unique<PeerDaemon>(
        "nginx (TLS)", std::make_unique<TempDirectory>("httpsms-nginx-tls"));
    const fs::path dir = origins.nginx->Directory();
    StartWithRetries(*origins.nginx, [&](int port) {
        // Two servers on one port would be one server with two names to
        // nginx, so every port must differ.
        std::vector<int> taken{port};
        // Starts from the plain server's port and remembers each port it gives out. The list
        // belongs to one attempt, so a retry picks all the ports again.
        auto distinctPort = [&taken] {
            int candidate = UnusedLoopbackPort();
            while (std::find(taken.begin(), taken.end(), candidate) != taken.end()) {
                candidate = UnusedLoopbackPort();
            }
            taken.push_back(candidate);
            return candidate;
        };
        // Written into origins through the reference, so after a retry it holds the ports of the
        // attempt that succeeded.
        origins.good = distinctPort();
        origins.expired = distinctPort();
        origins.notYetValid = distinctPort();
        origins.otherName = distinctPort();
        origins.selfSigned = distinctPort();
        origins.oldProtocols = distinctPort();
        // Each origin departs from the good one in a single way. The old-protocol server therefore
        // uses the good certificate: if a client refuses it, the certificate is not the cause.
        const std::vector<NginxTlsServer> servers = {
            {origins.good, certificates.Good(), false},
            {origins.expired, certificates.Expired(), false},
            {origins.notYetValid, certificates.NotYetValid(), false},
            {origins.otherName, certificates.OtherName(), false},
            {origins.selfSigned, certificates.SelfSigned(), false},
            {origins.oldProtocols, certificates.Good(), true},
        };
        WriteFileBytes(dir / "nginx.conf", NginxTlsConfig(dir, port, servers));
        return std::vector<std::string>{program,           "-p", dir.string() + "/", "-e",
                                        dir / "error.log", "-c", dir / "nginx.conf"};
    });
    origins.nginx->CountRequestsIn(kNginxTlsRequestLog, "");
    return origins;
}

std::vector<NginxSeenRequest> ReadNginxTlsRequests(const PeerDaemon& nginx) {
    std::vector<NginxSeenRequest> seen;
    const std::string log = ReadFileBytes(nginx.Directory() / kNginxTlsRequestLog);
    std::size_t start = 0;
    while (start < log.size()) {
        std::size_t end = log.find('\n', start);
        if (end == std::string::npos) {
            end = log.size();
        }
        std::vector<std::string> fields;
        std::size_t field = start;
        // The comparison includes the end so that an empty last field is still added: "a||" gives
        // "a" and two empty fields. After the last field the position is end + 1, which stops the
        // loop.
        while (field <= end) {
            std::size_t bar = log.find('|', field);
            // A bar past the end belongs to a later line, so the field is cut at this line's end.
            if (bar == std::string::npos || bar > end) {
                bar = end;
            }
            fields.push_back(log.substr(field, bar - field));
            field = bar + 1;
        }
        // A line with fewer fields, perhaps still being written, is filled up with empty ones so
        // that the fixed positions below exist; fields beyond the sixth are dropped.
        fields.resize(6);
        for (std::string& value : fields) {
            if (value == "-") { // nginx's way of writing an empty value
                value.clear();
            }
        }
        // nginx writes "r" for a resumed TLS session and "." for a new one. An empty port field
        // becomes 0.
        seen.push_back({fields[0], fields[1], fields[2], fields[3], fields[4] == "r",
                        std::atoi(fields[5].c_str())});
        start = end + 1;
    }
    return seen;
}

// nginx logs a request only after answering it, so a client can have its reply before the line is
// there. At the deadline this returns what was found instead of throwing, so the caller must check
// the number. With 0 expected it does not wait, and so cannot show that nothing arrives later.
std::vector<NginxSeenRequest> WaitForNginxTlsRequests(const PeerDaemon& nginx,
                                                      std::string_view requestLine,
                                                      std::size_t expected) {
    const auto those = [&] {
        std::vector<NginxSeenRequest> seen = ReadNginxTlsRequests(nginx);
        // The whole request line has to be equal, method and version included, as in "GET /ok
        // HTTP/1.1".
        std::erase_if(seen,
                      [&](const NginxSeenRequest& one) { return one.requestLine != requestLine; });
        return seen;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds{10000};
    while (those().size() < expected && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds{10});
    }
    // Reads the log once more, so the result can hold more requests than were expected.
    return those();
}

} // namespace httpsms
