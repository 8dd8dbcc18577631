#pragma once
// SIGINT, SIGTERM, SIGHUP (a closed terminal, a dropped ssh), SIGQUIT,
// SIGUSR1, SIGUSR2 and SIGALRM as a request to stop: the handler only records it (an
// atomic flag and a byte down a pipe), and the run looks at it from its
// waiting points, so a signal ends the exchange in hand as closing the
// window does and never skips the save. Every later signal is recorded the
// same way; none ends the process by itself.

#include <chrono>
#include <functional>

namespace httpsms::cli {

// Also ignores SIGPIPE, so output to a reader that went away cannot end the
// process before its log is saved.
void InstallInterruptHandlers();

bool Interrupted();

// The exit status an interrupt gives: 129 for SIGHUP, 131 for SIGQUIT, 130
// for the others.
int InterruptedStatus();

// Thrown when a signal comes while input is still being read (a password
// asked, standard input): nothing has been sent and there is nothing to log.
struct InterruptedBeforeSending {};

// Waits up to `limit`; true as soon as a signal has come (or had come).
bool WaitForInterrupt(std::chrono::milliseconds limit);

// Waits until `fd` can be read (data, its end or an error); true when a
// signal came first, or had come. A signal that comes just before a
// blocking read would otherwise leave that read waiting for good.
bool WaitForInputOrInterrupt(int fd);

// Waits the whole `length` (never a fraction of a millisecond less) in
// slices of `slice`, calling `afterSlice` after each; a signal ends it at
// once.
void PauseUnlessInterrupted(std::chrono::milliseconds length, std::chrono::milliseconds slice,
                            const std::function<void()>& afterSlice);

} // namespace httpsms::cli
