#include "tests/sending/PlatformFiles.h"
#include "tests/sending/ScopedFileSizeLimit.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace httpsms {

std::shared_ptr<void> HoldForWriting(const std::filesystem::path& file) {
    const int writer = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
    if (writer < 0) {
        return nullptr;
    }
    // LOCK_NB makes a lock held elsewhere fail at once instead of waiting.
    if (::flock(writer, LOCK_EX | LOCK_NB) != 0) {
        ::close(writer);
        return nullptr;
    }
    // Closing the descriptor also releases the lock, as no other descriptor shares this open.
    return std::shared_ptr<void>(new int(writer), [](void* held) {
        ::close(*static_cast<int*>(held));
        delete static_cast<int*>(held);
    });
}

std::shared_ptr<void> HoldExclusiveLock(const std::filesystem::path& file) {
    return HoldForWriting(file);
}

bool MakeUnreadable(const std::filesystem::path& file) {
    if (::geteuid() == 0) {
        return false;
    }
    std::filesystem::permissions(file, std::filesystem::perms::none);
    return true;
}

std::filesystem::path NullDevice() {
    return "/dev/null";
}

std::optional<std::filesystem::path> EndlessDevice() {
    return "/dev/zero";
}

std::shared_ptr<void> LimitFileSize(std::uintmax_t bytes) {
    return std::make_shared<ScopedFileSizeLimit>(static_cast<rlim_t>(bytes));
}

std::optional<std::string> MakeFifo(const std::filesystem::path& file) {
    if (::mkfifo(file.c_str(), 0600) != 0) {
        return std::error_code(errno, std::system_category()).message();
    }
    return std::nullopt;
}

void ReleaseFifoReader(const std::filesystem::path& file) {
    const int writer = ::open(file.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0) {
        ::close(writer);
    }
}

} // namespace httpsms
