#pragma once
// Names of a file that the system takes but that no comparison of names
// sees through, each platform's own; a name this system does not have comes
// with the reason, for the row to skip with.

#include <filesystem>
#include <optional>
#include <string>

namespace httpsms::cli {

struct Spelling {
    std::optional<std::filesystem::path> path;
    std::string whyNone;
};

// `name` in the existing `folder`, the folder spelt by its 8.3 short name.
Spelling InShortNamedFolder(const std::filesystem::path& folder, const std::string& name);

// `name` in the existing `folder`, the folder reached through another drive
// letter.
Spelling OnAnotherDrive(const std::filesystem::path& folder, const std::string& name);

// The full path of `file` after the prefix \\?\ (`device` false) or \\.\.
Spelling WithPathPrefix(const std::filesystem::path& file, bool device);

} // namespace httpsms::cli
