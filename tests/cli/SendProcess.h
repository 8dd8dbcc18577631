#pragma once
// The test build of httpsms-send run as a process of its own: arguments, a
// bare environment, a working directory and standard input given; standard
// output, standard error and the exit status taken. It runs in a session of
// its own, so it has no terminal to ask a password on.

#include <filesystem>
#include <string>
#include <vector>

namespace httpsms::cli {

struct ProcessResult {
    int status = -1; // the exit status, or 128 + the signal that ended it
    std::string out;
    std::string err;
};

struct ProcessSpec {
    std::vector<std::string> arguments;   // after the program name
    std::vector<std::string> environment; // "NAME=value"; LC_ALL=C.UTF-8 and TZ=UTC come first
    std::filesystem::path directory;
    std::string input;
    bool errorOnTerminal = false; // standard error on a pseudo-terminal rather than a pipe
    unsigned short terminalColumns = 80;
};

class SendProcess {
  public:
    explicit SendProcess(const ProcessSpec& spec);
    ~SendProcess();
    SendProcess(const SendProcess&) = delete;
    SendProcess& operator=(const SendProcess&) = delete;

    void Signal(int signal) const;
    // Reads both streams to their ends and reaps the process.
    ProcessResult Finish();

  private:
    int m_pid = -1;
    int m_out = -1;
    int m_err = -1;
};

inline ProcessResult RunSendProcess(const ProcessSpec& spec) {
    return SendProcess(spec).Finish();
}

} // namespace httpsms::cli
