#include "sending/ActivityLogFile.h"
#include "sending/Failure.h"
#include "sending/FileDescriptor.h"
#include "sending/Text.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>

namespace httpsms {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr const char* kFileName = "SMSLog.txt";
constexpr milliseconds kLockRetry{5};

[[noreturn]] void FailToCreate() {
    throw Failure::File(Text("Cannot create file ") + kFileName);
}

// Without O_NONBLOCK a FIFO in the file's place would block the open until
// a reader came, and the window with it. Only a regular file, or a
// character device such as /dev/null, takes the entries; once that is
// known, writes may block again as for any file. Whoever can write a shared
// folder could put a symbolic link or a hard link there in the log's name
// and make us append to any file we may write, so neither is taken.
FileDescriptor OpenForAppending(const std::filesystem::path& path) {
    FileDescriptor file(::open(
        path.c_str(),
        O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW, 0644));
    struct stat status {};
    if (!file.IsOpen() || ::fstat(file.Get(), &status) != 0 ||
        !(S_ISREG(status.st_mode) || S_ISCHR(status.st_mode)) || status.st_nlink > 1) {
        FailToCreate();
    }
    const int flags = ::fcntl(file.Get(), F_GETFL);
    if (flags < 0 || ::fcntl(file.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        FailToCreate();
    }
    return file;
}

// Another instance's save holds the lock only for its append; a lock held
// past `wait` belongs to a program that keeps the file to itself, which
// fails like a file that cannot be opened. Where the file system has no
// locks at all, the save appends unlocked rather than not at all.
void LockExclusively(const FileDescriptor& file, milliseconds wait, const LockClock& clock) {
    const steady_clock::time_point deadline = clock.now() + wait;
    while (::flock(file.Get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) {
            continue;
        }
        if (errno != EWOULDBLOCK) {
            return;
        }
        const steady_clock::time_point now = clock.now();
        if (now >= deadline) {
            FailToCreate();
        }
        clock.pause(std::min(kLockRetry, std::chrono::ceil<milliseconds>(deadline - now)));
    }
}

// The number of bytes written, all of them unless a write failed.
std::size_t WriteAll(const FileDescriptor& file, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(file.Get(), bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            break;
        }
        done += static_cast<std::size_t>(written);
    }
    return done;
}

// A half entry would glue itself to the next save's first entry. Under the
// lock the file grew by our bytes alone; when it grew by more, a writer that
// ignores the lock appended too, and cutting would take its bytes with ours.
// A device cannot be cut and holds nothing to mend.
void RemoveOwnBytes(const FileDescriptor& file, off_t sizeBefore, std::size_t written) {
    struct stat status {};
    if (written > 0 && ::fstat(file.Get(), &status) == 0 && S_ISREG(status.st_mode) &&
        status.st_size == sizeBefore + static_cast<off_t>(written)) {
        [[maybe_unused]] const int cut = ::ftruncate(file.Get(), sizeBefore);
    }
}

} // namespace

void AppendToLogFile(const std::filesystem::path& path, std::string_view bytes,
                     milliseconds lockWait, const LockClock& clock) {
    const FileDescriptor file = OpenForAppending(path);
    LockExclusively(file, lockWait, clock);
    struct stat before {};
    if (::fstat(file.Get(), &before) != 0) {
        throw Failure::File("Stream write error");
    }
    const std::size_t written = WriteAll(file, bytes);
    if (written < bytes.size()) {
        RemoveOwnBytes(file, before.st_size, written);
        throw Failure::File("Stream write error");
    }
}

} // namespace httpsms
