#pragma once
// What each program's entry runs in: made first thing in main, before any
// password is typed, it keeps the process out of core dumps and crash
// reports; its Run lets nothing the program throws end in std::terminate.

#include <functional>

namespace httpsms {

class ProgramEntry {
  public:
    // `showFailure` shows the exception in hand (it is called inside the
    // catch block), over no window since the window may be gone or never
    // made.
    explicit ProgramEntry(std::function<void()> showFailure);

    // Runs `body` and returns its status. A std::exception (a Failure among
    // them) is shown, and any exception ends the program with status 1.
    int Run(const std::function<int()>& body) const;

  private:
    std::function<void()> m_showFailure;
};

} // namespace httpsms
