#include "cli/FileAccess.h"

#include <system_error>

namespace httpsms::cli {

WorkingDirectoryGone::WorkingDirectoryGone()
    : std::runtime_error("the working directory no longer exists (was it removed?): change to "
                         "a folder that exists, or give -C and the files with full paths") {}

std::filesystem::path AbsolutePath(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) {
        throw WorkingDirectoryGone();
    }
    return absolute;
}

} // namespace httpsms::cli
