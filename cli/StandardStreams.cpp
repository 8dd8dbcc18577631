/*
 * Flushes both streams and folds their failures into one answer.
 */
#include "cli/StandardStreams.h"

namespace httpsms::cli {

bool StandardOutputWritten() {
    bool output = std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
    bool error = std::fflush(stderr) == 0 && std::ferror(stderr) == 0;
    // Called first, so that a failed flush cannot skip it.
    output = ConsoleOutputWritten() && output;
    if (!output) {
        std::fputs("httpsms-send: standard output could not be written whole (a full disk, a "
                   "closed pipe or a closed descriptor)\n",
                   stderr);
    }
    // Flushed again to cover the message just written.
    error = std::fflush(stderr) == 0 && std::ferror(stderr) == 0 && error;
    return output && error;
}

} // namespace httpsms::cli
