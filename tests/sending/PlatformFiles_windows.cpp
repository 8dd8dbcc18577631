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

std::filesystem::path NullDevice() {
    return "\\\\.\\NUL";
}

// NUL ends at once; no device of Windows gives bytes without end.
std::optional<std::filesystem::path> EndlessDevice() {
    return std::nullopt;
}

// A process has no file size limit of its own here; a full disk would take
// a volume of the test's own.
std::shared_ptr<void> LimitFileSize(std::uintmax_t) {
    return nullptr;
}

std::optional<std::string> MakeFifo(const std::filesystem::path&) {
    return "Windows keeps its named pipes under \\\\.\\pipe\\, never in a folder";
}

void ReleaseFifoReader(const std::filesystem::path&) {}

} // namespace httpsms
