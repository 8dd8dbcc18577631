#include "tests/support/SymbolicLink.h"

#include <windows.h>

namespace httpsms {

// Without the developer mode or the privilege to make links, Windows
// refuses; Wine says it made one and makes nothing, which only the
// attributes show.
std::optional<std::string> MakeSymbolicLink(const std::filesystem::path& target,
                                            const std::filesystem::path& link) {
    if (!CreateSymbolicLinkW(link.c_str(), target.c_str(),
                             SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) &&
        !CreateSymbolicLinkW(link.c_str(), target.c_str(), 0)) {
        return "CreateSymbolicLinkW failed with error " + std::to_string(GetLastError());
    }
    const DWORD attributes = GetFileAttributesW(link.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        return "the system says it made a symbolic link, but none is there";
    }
    return std::nullopt;
}

} // namespace httpsms
