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
    std::string terminal;        // what the program wrote to its terminal, when it had one
    bool terminalEchoes = false; // the terminal's echo as the program left it
};

struct ProcessSetup {
    std::vector<std::string> arguments;   // after the program name
    std::vector<std::string> environment; // "NAME=value"; LC_ALL=C.UTF-8 and TZ=UTC come first
    std::filesystem::path directory;
    std::string input;
    bool errorOnTerminal = false; // standard error on a pseudo-terminal rather than a pipe
    unsigned short terminalColumns = 80;
    // A controlling terminal of its own that the program may ask a password
    // on; the test answers through AnswerTerminal.
    bool askingTerminal = false;
    // Standard input stays open after `input` until the process has ended
    // by itself, as a writer that has more to come; a program stuck reading
    // it then keeps Finish waiting.
    bool holdInput = false;
    bool closeInput = false;      // started with standard input closed
    std::string outputFile{};     // standard output opened on this file ("/dev/full") instead
    std::size_t addressSpace = 0; // bytes of address space the program may take; 0: no limit
    // Inside the test only: at most this many descriptors more than are
    // open when the run begins; -1: no limit.
    int descriptorsLeft = -1;
    // The command that runs the program, when not the shipped Linux one: the
    // Windows build's under Wine, say.
    std::vector<std::string> program{};
};

class SendProcess {
  public:
    explicit SendProcess(const ProcessSetup& setup);
    ~SendProcess();
    SendProcess(const SendProcess&) = delete;
    SendProcess& operator=(const SendProcess&) = delete;

    void Signal(int signal) const;
    // Waits for `prompt` on the terminal, then types `answer` (a control
    // character too: Ctrl-C is "\x03").
    void AnswerTerminal(const std::string& prompt, const std::string& answer);
    // True once the process sleeps (in a read, say), so that a signal finds
    // its handlers in place; also once it has ended, so no wait is endless.
    bool Settled() const;
    int Pid() const { return m_pid; }

    // Reads every stream to its end and reaps the process.
    ProcessResult Finish();

  private:
    int m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    int m_err = -1;
    int m_terminal = -1;
    std::string m_terminalSeen;
};

inline ProcessResult RunSendProcess(const ProcessSetup& setup) {
    return SendProcess(setup).Finish();
}

} // namespace httpsms::cli
