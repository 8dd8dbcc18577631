#pragma once
// The line on standard error that shows how far a run is and the time left,
// redrawn in place. Only on a terminal: a pipe or a file gets none of it.

#include "cli/Console.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace httpsms::cli {

class ProgressLine {
  public:
    // Draws nothing unless `stream` is a terminal and `wanted`.
    ProgressLine(std::FILE* stream, bool wanted);
    ~ProgressLine() { Clear(); }
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void Draw(const std::string& text);
    // Before anything else is written to the stream, and at the end.
    void Clear();

  private:
    std::FILE* m_stream;
    bool m_active;
    bool m_shown = false;
};

// Before the exchanges of the first recipients are measured, only the pauses
// count; then each recipient still to come takes its pause and the mean
// exchange so far. The part of the current recipient already spent is taken
// off.
std::chrono::seconds TimeLeft(std::size_t recipientsToCome, std::chrono::milliseconds pause,
                              std::chrono::milliseconds meanExchange,
                              std::chrono::milliseconds spentOnCurrent);

} // namespace httpsms::cli
