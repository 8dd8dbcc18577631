#include "cli/FileAccess.h"

#include <io.h>

namespace httpsms::cli {

// Windows says little through the access bits: a read-only file refuses,
// a folder always seems writable.
bool MayWrite(const std::filesystem::path& file, const std::filesystem::path& directory) {
    return ::_waccess(file.c_str(), 0) == 0 ? ::_waccess(file.c_str(), 2) == 0
                                            : ::_waccess(directory.c_str(), 2) == 0;
}

} // namespace httpsms::cli
