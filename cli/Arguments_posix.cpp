#include "cli/Arguments.h"

namespace httpsms::cli {

std::vector<std::string> CommandArguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

std::filesystem::path PathOfArgument(const std::string& name) {
    return name;
}

} // namespace httpsms::cli
