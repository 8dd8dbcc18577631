#pragma once
// What the file tests do to a file that each platform does its own way.

#include <filesystem>
#include <memory>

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

} // namespace httpsms
