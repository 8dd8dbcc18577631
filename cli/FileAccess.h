#pragma once
// Whether this user may write a file, asked of the system rather than
// found out by writing; and the full path of a name given relative to the
// working directory.

#include <filesystem>
#include <stdexcept>

namespace httpsms::cli {

// `file` when it exists, else whether it may be made in `directory`.
bool MayWrite(const std::filesystem::path& file, const std::filesystem::path& directory);

// The working directory was removed (or can no longer be reached) while the
// program ran in it, so no name relative to it can be made whole. Nothing
// can be written there: the program ends as for a file it cannot write.
struct WorkingDirectoryGone : std::runtime_error {
    WorkingDirectoryGone();
};

// `path` made absolute against the working directory; throws
// WorkingDirectoryGone where that is needed and gone.
std::filesystem::path AbsolutePath(const std::filesystem::path& path);

} // namespace httpsms::cli
