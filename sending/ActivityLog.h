#pragma once
// The activity log: entries only ever appended, held by the front end for
// the life of the process, and appended to "SMSLog.txt" by each save.

#include "sending/Failure.h"
#include "sending/LockClock.h"
#include "sending/Text.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <vector>

namespace httpsms {

class ActivityLog {
  public:
    // `lockWait`: how long a save waits for the file's lock while another
    // process holds it. `clock.pause` unset: a plain sleep.
    explicit ActivityLog(std::chrono::milliseconds lockWait = std::chrono::milliseconds{2000},
                         LockClock clock = {});

    void Append(Text entry);
    const std::vector<Text>& Entries() const { return m_entries; }

    // Appends to "SMSLog.txt" in `workingDirectory` every entry not yet
    // written, each followed by CR LF; the file is never emptied. The append
    // holds an exclusive lock (flock) on the file, so processes sharing the
    // folder keep each other's entries whole and in one piece. Fails with
    // "Cannot create file SMSLog.txt" (no regular file or character device
    // there, never blocking on a FIFO; a symbolic link, or a file with more
    // than one hard link; or the lock not had within
    // `lockWait`) or "Stream write error" (whatever of this save reached the
    // file is removed again); the entries then stay unwritten for the next
    // save.
    void Save(const std::filesystem::path& workingDirectory);

  private:
    std::chrono::milliseconds m_lockWait;
    LockClock m_clock;
    std::vector<Text> m_entries;
    std::size_t m_saved = 0;
};

} // namespace httpsms
