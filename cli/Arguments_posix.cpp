#include "cli/Arguments.h"

#include <cstdlib>

namespace httpsms::cli {

std::vector<std::string> CommandArguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

std::filesystem::path PathOfArgument(const std::string& name) {
    return name;
}

std::string ShownPath(const std::filesystem::path& path) {
    return path.string();
}

std::string ShownName(const std::string& name) {
    return name;
}

std::optional<std::string> EnvironmentValue(const char* name) {
    // A variable set to nothing gives an empty string, not nullopt.
    if (const char* value = std::getenv(name)) {
        return std::string(value);
    }
    return std::nullopt;
}

} // namespace httpsms::cli
