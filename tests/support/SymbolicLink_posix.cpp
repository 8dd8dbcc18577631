#include "tests/support/SymbolicLink.h"

#include <system_error>

namespace httpsms {

std::optional<std::string> MakeSymbolicLink(const std::filesystem::path& target,
                                            const std::filesystem::path& link) {
    std::error_code error;
    std::filesystem::create_symlink(target, link, error);
    if (error) {
        return error.message();
    }
    return std::nullopt;
}

} // namespace httpsms
