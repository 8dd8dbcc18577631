/*
 * Answers through access(), which judges by the real user and group of the process and changes
 * nothing on disk.
 */
#include "cli/FileAccess.h"

#include <unistd.h>

namespace httpsms::cli {

bool MayWrite(const std::filesystem::path& file, const std::filesystem::path& directory) {
    return ::access(file.c_str(), F_OK) == 0 ? ::access(file.c_str(), W_OK) == 0
                                             : ::access(directory.c_str(), W_OK) == 0;
}

} // namespace httpsms::cli
