#include "cli/StandardStreams.h"

namespace httpsms::cli {

bool StandardOutputWritten() {
    const bool output = std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
    if (!output) {
        std::fputs("httpsms-send: standard output could not be written whole (a full disk, a "
                   "closed pipe or a closed descriptor)\n",
                   stderr);
    }
    const bool error = std::fflush(stderr) == 0 && std::ferror(stderr) == 0;
    return output && error;
}

} // namespace httpsms::cli
