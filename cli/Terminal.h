#pragma once
// The terminal the user sits at, apart from standard input and output:
// where a password is asked with echo off.

#include <memory>
#include <string>

namespace httpsms::cli {

class Terminal {
  public:
    Terminal();
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // False when the process has no terminal.
    bool Open() const;
    void Write(const std::string& text) const;
    // Until the terminal is closed, typed characters are not shown; the line
    // end still is.
    void EchoOff();
    // Up to the line end, without it; a signal ends the wait with
    // InterruptedBeforeSending.
    std::string ReadLine() const;

  private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace httpsms::cli
