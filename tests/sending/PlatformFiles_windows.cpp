#include "tests/sending/PlatformFiles.h"

#include <windows.h>

namespace httpsms {

// Notepad and the like keep a file open with write access while they save.
std::shared_ptr<void> HoldForWriting(const std::filesystem::path& file) {
    HANDLE writer = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (writer == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    return std::shared_ptr<void>(writer, [](void* handle) { CloseHandle(handle); });
}

std::shared_ptr<void> HoldExclusiveLock(const std::filesystem::path& file) {
    std::shared_ptr<void> writer = HoldForWriting(file);
    OVERLAPPED whole{};
    if (!writer || !LockFileEx(writer.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                               MAXDWORD, MAXDWORD, &whole)) {
        return nullptr;
    }
    return writer;
}

// Denying read takes an access list of its own; the file tests do without.
bool MakeUnreadable(const std::filesystem::path&) {
    return false;
}

// The standard library's create_symlink is not made for this platform.
// Without the developer mode or the privilege to make links, Windows
// refuses the unprivileged flag and the link alike; Wine says it made one
// and makes nothing, which only the attributes show.
void MakeSymbolicLink(const std::filesystem::path& target, const std::filesystem::path& link) {
    if (!CreateSymbolicLinkW(link.c_str(), target.c_str(),
                             SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) &&
        !CreateSymbolicLinkW(link.c_str(), target.c_str(), 0)) {
        throw std::filesystem::filesystem_error(
            "cannot make a symbolic link", target, link,
            std::error_code(static_cast<int>(GetLastError()), std::system_category()));
    }
    const DWORD attributes = GetFileAttributesW(link.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        throw std::filesystem::filesystem_error(
            "the system says it made a symbolic link, but none is there", target, link,
            std::make_error_code(std::errc::function_not_supported));
    }
}

std::filesystem::path NullDevice() {
    return "\\\\.\\NUL";
}

} // namespace httpsms
