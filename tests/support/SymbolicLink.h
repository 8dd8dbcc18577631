#pragma once
// A symbolic link made by the platform's own call, for the file tests of
// both builds (the standard library's create_symlink is not made for
// Windows).

#include <filesystem>
#include <optional>
#include <string>

namespace httpsms {

// A symbolic link at `link` to `target` (there or not); the reason when
// this system cannot make one, for the row to skip with.
std::optional<std::string> MakeSymbolicLink(const std::filesystem::path& target,
                                            const std::filesystem::path& link);

} // namespace httpsms
