#include "tests/cli/CommandInProcess.h"

#include "cli/Command.h"
#include "sending/net/NetworkDialing.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <optional>
#include <pty.h>
#include <stdexcept>
#include <sys/resource.h>
#include <unistd.h>

namespace httpsms::cli {
namespace {

// The variables the program reads, and those a row sets: each put back as
// it was once the run is over.
class Environment {
  public:
    explicit Environment(const std::vector<std::string>& assignments) {
        for (const char* name : {"LC_ALL", "LANG", "LC_CTYPE", "LC_TIME", "TZ", "HTTPSMS_PASSWORD",
                                 "HTTPSMS_PROXY_PASSWORD"}) {
            Save(name);
            ::unsetenv(name);
        }
        // The defaults come before the row's assignments, so a row that sets TZ or LC_ALL itself
        // overrides them.
        Set("LC_ALL=C.UTF-8");
        Set("TZ=UTC");
        for (const std::string& assignment : assignments) {
            Set(assignment);
        }
        ::tzset();
    }
    ~Environment() {
        for (const auto& [name, value] : m_saved) {
            // A variable that was absent is removed again, since getenv tells an absent variable
            // from an empty one.
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
        ::tzset();
    }
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

  private:
    void Save(const std::string& name) {
        // Only the first save counts. TZ is saved and unset above, then saved again by
        // Set("TZ=UTC"); a second record would replace the caller's value with "not set".
        if (m_saved.count(name) == 0) {
            const char* value = std::getenv(name.c_str());
            m_saved[name] = value ? std::optional<std::string>(value) : std::nullopt;
        }
    }
    void Set(const std::string& assignment) {
        // Splits at the first "=" only, so a value may hold more of them:
        // "HTTPSMS_PASSWORD=pa&ss=w0rd" sets "pa&ss=w0rd".
        const std::size_t equals = assignment.find('=');
        const std::string name = assignment.substr(0, equals);
        Save(name);
        ::setenv(name.c_str(), assignment.substr(equals + 1).c_str(), 1);
    }

    std::map<std::string, std::optional<std::string>> m_saved;
};

// One of the three standard descriptors pointed elsewhere for the run.
class Redirected {
  public:
    // The duplicate keeps the original stream open until the destructor copies it back. The
    // replacement stays the caller's to close.
    Redirected(int standard, int replacement) : m_standard(standard), m_saved(::dup(standard)) {
        ::dup2(replacement, standard);
    }
    ~Redirected() {
        ::dup2(m_saved, m_standard);
        ::close(m_saved);
    }
    Redirected(const Redirected&) = delete;
    Redirected& operator=(const Redirected&) = delete;

  private:
    int m_standard;
    int m_saved;
};

class WorkingDirectory {
  public:
    explicit WorkingDirectory(const std::filesystem::path& directory)
        : m_saved(std::filesystem::current_path()) {
        std::filesystem::current_path(directory);
    }
    ~WorkingDirectory() { std::filesystem::current_path(m_saved); }
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

  private:
    std::filesystem::path m_saved;
};

// Lowers the soft limit of open descriptors to the lowest free one plus
// `left` for the run, so that the run's own opens fail where they would in
// a process started with few descriptors; put back afterwards.
class DescriptorLimit {
  public:
    explicit DescriptorLimit(int left) : m_set(left >= 0) {
        if (!m_set || ::getrlimit(RLIMIT_NOFILE, &m_saved) != 0) {
            m_set = false;
            return;
        }
        const int lowestFree = ::dup(STDIN_FILENO);
        ::close(lowestFree);
        rlimit lowered = m_saved;
        lowered.rlim_cur = static_cast<rlim_t>(lowestFree + left);
        m_set = lowestFree >= 0 && ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }
    ~DescriptorLimit() {
        if (m_set) {
            ::setrlimit(RLIMIT_NOFILE, &m_saved);
        }
    }
    DescriptorLimit(const DescriptorLimit&) = delete;
    DescriptorLimit& operator=(const DescriptorLimit&) = delete;

  private:
    bool m_set;
    rlimit m_saved{};
};

// The name is removed at once, and the file lives until its last descriptor closes. Unlike a pipe,
// it takes long output with nobody reading, which matters as the reader here starts only after the
// run.
int TemporaryFile() {
    char name[] = "/tmp/httpsms-cli-stream-XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd < 0) {
        throw std::runtime_error("mkstemp failed");
    }
    ::unlink(name);
    return fd;
}

// Rewinds first: the duplicated descriptors share one file offset, which the run left behind its
// last byte.
std::string ReadAll(int fd) {
    std::string text;
    ::lseek(fd, 0, SEEK_SET);
    char buffer[4096];
    for (ssize_t count; (count = ::read(fd, buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(count));
    }
    return text;
}

// Small inputs only: they fit the pipe, so the write cannot block.
int InputPipe(const std::string& input) {
    int ends[2];
    if (::pipe(ends) != 0) {
        throw std::runtime_error("pipe failed");
    }
    [[maybe_unused]] const ssize_t written = ::write(ends[1], input.data(), input.size());
    ::close(ends[1]);
    // With the writing end closed, the command meets end of file right after the input.
    return ends[0];
}

// What the program drew on its terminal, read without waiting for more.
std::string ReadTerminal(int master) {
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    std::string text;
    char buffer[4096];
    // The terminal's other side is still open in this process, so a blocking read would hang once
    // the text is used up; here it returns -1 and ends the loop.
    for (ssize_t count; (count = ::read(master, buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(count));
    }
    return text;
}

} // namespace

ProcessResult RunCommandInProcess(const ProcessSetup& setup, std::chrono::milliseconds pause) {
    const int out =
        setup.outputFile.empty() ? TemporaryFile() : ::open(setup.outputFile.c_str(), O_WRONLY);
    int err = TemporaryFile();
    int master = -1;
    if (setup.errorOnTerminal) {
        ::close(err);
        winsize size{};
        size.ws_row = 24;
        size.ws_col = setup.terminalColumns;
        if (::openpty(&master, &err, nullptr, nullptr, &size) != 0) {
            throw std::runtime_error("openpty failed");
        }
    }
    const int in = InputPipe(setup.input);
    const std::string locale = std::setlocale(LC_ALL, nullptr);
    ProcessResult result;
    {
        const Environment environment(setup.environment);
        const WorkingDirectory directory(setup.directory);
        std::fflush(stdout);
        std::fflush(stderr);
        const Redirected input(STDIN_FILENO, in);
        const Redirected output(STDOUT_FILENO, out);
        const Redirected error(STDERR_FILENO, err);
        std::vector<std::string> arguments{"httpsms-send"};
        arguments.insert(arguments.end(), setup.arguments.begin(), setup.arguments.end());
        std::vector<char*> pointers;
        for (std::string& argument : arguments) {
            pointers.push_back(argument.data());
        }
        pointers.push_back(nullptr);
        RunSettings settings;
        settings.pauseLength = pause;
        settings.dialer = MakeNetworkDialer;
        const DescriptorLimit limit(setup.descriptorsLeft);
        result.status = RunCommand(static_cast<int>(arguments.size()), pointers.data(), settings);
        std::fflush(stdout);
        std::fflush(stderr);
    }
    std::clearerr(stdout);
    std::clearerr(stderr);
    std::setlocale(LC_ALL, locale.c_str());
    result.out = setup.outputFile.empty() ? ReadAll(out) : "";
    result.err = master >= 0 ? ReadTerminal(master) : ReadAll(err);
    for (const int fd : {in, out, err, master}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    return result;
}

} // namespace httpsms::cli
