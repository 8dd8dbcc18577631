#pragma once
// The platform's half of saving the activity log: one locked append to
// "SMSLog.txt".

#include "sending/LockClock.h"

#include <chrono>
#include <filesystem>
#include <string_view>

namespace httpsms {

// Appends `bytes` to the file at `path`, creating it, while holding an
// exclusive lock on it (waiting up to `lockWait` on `clock` for another
// process's).
// Fails with "Cannot create file SMSLog.txt" when anything but a regular
// file or a character device is there (a symbolic link, even a dangling
// one, and a file with a second hard link included) or the lock is not
// had in time, and
// with "Stream write error" when the write fails; whatever of `bytes`
// reached the file is then removed again.
void AppendToLogFile(const std::filesystem::path& path, std::string_view bytes,
                     std::chrono::milliseconds lockWait, const LockClock& clock);

} // namespace httpsms
