#pragma once
// Whether this user may write a file, asked of the system rather than
// found out by writing.

#include <filesystem>

namespace httpsms::cli {

// `file` when it exists, else whether it may be made in `directory`.
bool MayWrite(const std::filesystem::path& file, const std::filesystem::path& directory);

} // namespace httpsms::cli
