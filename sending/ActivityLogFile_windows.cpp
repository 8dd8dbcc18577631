#include "sending/ActivityLogFile.h"
#include "sending/Failure.h"
#include "sending/FileHandle.h"
#include "sending/Text.h"

#include <algorithm>

namespace httpsms {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr milliseconds kLockRetry{5};

[[noreturn]] void FailToCreate() {
    throw Failure::File("Cannot create file SMSLog.txt");
}

// A reparse point that stands for another name (a symbolic link, a
// junction) is a link, and so is a file with a second hard link.
bool IsLink(const FileHandle& file, const BY_HANDLE_FILE_INFORMATION& information) {
    if (information.nNumberOfLinks > 1) {
        return true;
    }
    if ((information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        return false;
    }
    FILE_ATTRIBUTE_TAG_INFO tag{};
    return !GetFileInformationByHandleEx(file.Get(), FileAttributeTagInfo, &tag, sizeof tag) ||
           IsReparseTagNameSurrogate(tag.ReparseTag);
}

// Others may read and append while the file is open; the lock keeps their
// saves from interleaving with ours. A directory fails the open itself, and
// anything but a disk file or a character device (NUL) fails as it does.
// As on Linux, whoever can write a shared folder could put a link there in
// the log's name and make us append to any file we may write: the link
// itself is opened, not followed, and refused, as is a second hard link. A
// reparse point that is no link (a cloud or deduplicated file) holds its
// own data and is taken.
FileHandle OpenForAppending(const std::filesystem::path& path) {
    FileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.IsOpen()) {
        FailToCreate();
    }
    const DWORD type = GetFileType(file.Get());
    if (type == FILE_TYPE_CHAR) {
        return file;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (type != FILE_TYPE_DISK || !GetFileInformationByHandle(file.Get(), &information) ||
        IsLink(file, information)) {
        FailToCreate();
    }
    return file;
}

// As on Linux: another save holds the lock only for its append, so one held
// past `wait` belongs to a program that keeps the file to itself. A file
// that cannot be locked at all (a device) is appended to unlocked.
void LockExclusively(const FileHandle& file, milliseconds wait, const LockClock& clock) {
    const steady_clock::time_point deadline = clock.now() + wait;
    for (;;) {
        OVERLAPPED whole{};
        if (LockFileEx(file.Get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                       MAXDWORD, &whole)) {
            return;
        }
        if (GetLastError() != ERROR_LOCK_VIOLATION) {
            return;
        }
        const steady_clock::time_point now = clock.now();
        if (now >= deadline) {
            FailToCreate();
        }
        clock.pause(std::min(kLockRetry, std::chrono::ceil<milliseconds>(deadline - now)));
    }
}

bool IsDiskFile(const FileHandle& file) {
    return GetFileType(file.Get()) == FILE_TYPE_DISK;
}

std::size_t WriteAll(const FileHandle& file, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 20));
        DWORD written = 0;
        if (!WriteFile(file.Get(), bytes.data() + done, chunk, &written, nullptr) || written == 0) {
            break;
        }
        done += written;
    }
    return done;
}

// Under the lock the file grew by our bytes alone; when it grew by more, a
// writer that ignores the lock appended too, and cutting would take its
// bytes with ours.
void RemoveOwnBytes(const FileHandle& file, LONGLONG sizeBefore, std::size_t written) {
    LARGE_INTEGER size{};
    if (written == 0 || !IsDiskFile(file) || !GetFileSizeEx(file.Get(), &size) ||
        size.QuadPart != sizeBefore + static_cast<LONGLONG>(written)) {
        return;
    }
    LARGE_INTEGER cut{};
    cut.QuadPart = sizeBefore;
    if (SetFilePointerEx(file.Get(), cut, nullptr, FILE_BEGIN)) {
        SetEndOfFile(file.Get());
    }
}

} // namespace

void AppendToLogFile(const std::filesystem::path& path, std::string_view bytes,
                     milliseconds lockWait, const LockClock& clock) {
    const FileHandle file = OpenForAppending(path);
    LockExclusively(file, lockWait, clock);
    LARGE_INTEGER before{};
    if (IsDiskFile(file)) {
        const LARGE_INTEGER none{};
        if (!GetFileSizeEx(file.Get(), &before) ||
            !SetFilePointerEx(file.Get(), none, nullptr, FILE_END)) {
            throw Failure::File("Stream write error");
        }
    }
    const std::size_t written = WriteAll(file, bytes);
    if (written < bytes.size()) {
        RemoveOwnBytes(file, before.QuadPart, written);
        throw Failure::File("Stream write error");
    }
}

} // namespace httpsms
