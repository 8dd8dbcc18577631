#include "sending/Failure.h"
#include "sending/FileDescriptor.h"
#include "sending/ResultCodesFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace httpsms {
namespace {

constexpr const char* kFileName = "ErrCode.txt";

// Without O_NONBLOCK a FIFO in the file's place would block the start-up
// until some other process opened it for writing.
FileDescriptor OpenForReading(const std::filesystem::path& path) {
    return FileDescriptor(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
}

[[noreturn]] void FailToOpen() {
    throw Failure::File(Text("Cannot open file ") + kFileName);
}

// The shared lock keeps out writers that take the exclusive one while the
// table is read: others may read the file meanwhile, but not write it.
// A failed open, or a directory, FIFO or socket in the file's place, fails
// like a missing file. Gives the file's size.
std::size_t LockForReadingAndMeasure(const FileDescriptor& file) {
    struct stat status {};
    if (!file.IsOpen() || ::fstat(file.Get(), &status) != 0 || S_ISDIR(status.st_mode) ||
        S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode) ||
        ::flock(file.Get(), LOCK_SH | LOCK_NB) != 0) {
        FailToOpen();
    }
    return static_cast<std::size_t>(status.st_size);
}

// The whole file in one piece. A read that fails part way fails the load
// like a failed open; a file that shrank meanwhile gives what it still held.
Text ReadWholeFile(const FileDescriptor& file, std::size_t size) {
    Text content(size, '\0');
    std::size_t filled = 0;
    while (filled < content.size()) {
        const ssize_t got = ::read(file.Get(), content.data() + filled, content.size() - filled);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            FailToOpen();
        }
        if (got == 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    content.resize(filled);
    return content;
}

} // namespace

Text ReadResultCodesFile(const std::filesystem::path& path) {
    const FileDescriptor file = OpenForReading(path);
    return ReadWholeFile(file, LockForReadingAndMeasure(file));
}

} // namespace httpsms
