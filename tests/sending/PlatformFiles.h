#pragma once
// What the file tests do to a file that each platform does its own way.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace httpsms {

// Keeps `file` open for writing as a program that means to write it does,
// until the handle goes: an exclusive flock on Linux, write access on
// Windows. Null when the file cannot be held so.
std::shared_ptr<void> HoldForWriting(const std::filesystem::path& file);

// Holds the exclusive lock a save of the activity log takes, through an
// open of its own, until the handle goes. Null when it cannot be had.
std::shared_ptr<void> HoldExclusiveLock(const std::filesystem::path& file);

// Makes `file` unreadable for this process; false where the platform (or
// the user, root) cannot be kept from reading it.
bool MakeUnreadable(const std::filesystem::path& file);

// The device that takes any bytes and keeps none: /dev/null, or NUL.
std::filesystem::path NullDevice();

// A device that gives bytes without end (/dev/zero); none where the
// platform has no such device to link to.
std::optional<std::filesystem::path> EndlessDevice();

// Lowers this process's file size limit to `bytes` until the handle goes,
// so that a write to a regular file stops short, or fails at once when the
// file is at the limit already: a full disk that needs neither a device nor
// a link in the file's place. Null where a process cannot be given a limit.
std::shared_ptr<void> LimitFileSize(std::uintmax_t bytes);

// Makes a FIFO at `file`; the reason when the platform keeps none in a folder.
std::optional<std::string> MakeFifo(const std::filesystem::path& file);

// Lets a reader that waits in opening the FIFO at `file` go on: a writer
// comes and goes, so the reader sees the end.
void ReleaseFifoReader(const std::filesystem::path& file);

} // namespace httpsms
