#include "tests/cli/OtherSpellings.h"

#include <system_error>

namespace httpsms::cli {

Spelling InShortNamedFolder(const std::filesystem::path&, const std::string&) {
    return {std::nullopt, "Linux names have no 8.3 short form"};
}

Spelling OnAnotherDrive(const std::filesystem::path&, const std::string&) {
    return {std::nullopt, "Linux has no drive letters"};
}

Spelling WithPathPrefix(const std::filesystem::path&, bool) {
    return {std::nullopt, "Linux paths take no \\\\?\\ or \\\\.\\ prefix"};
}

} // namespace httpsms::cli
