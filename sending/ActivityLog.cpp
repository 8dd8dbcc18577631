/*
 * Keeps every entry in memory and writes only those past `m_saved`, joined into one append so that
 * a save succeeds or fails as a whole.
 */
#include "sending/ActivityLog.h"

#include "sending/ActivityLogFile.h"

#include <thread>
#include <utility>

namespace httpsms {

ActivityLog::ActivityLog(std::chrono::milliseconds lockWait, LockClock clock)
    : m_lockWait(lockWait), m_clock(std::move(clock)) {
    if (!m_clock.pause) {
        m_clock.pause = [](std::chrono::milliseconds length) {
            std::this_thread::sleep_for(length);
        };
    }
}

void ActivityLog::Append(Text entry) {
    m_entries.push_back(std::move(entry));
}

void ActivityLog::Save(const std::filesystem::path& workingDirectory) {
    Text pending;
    for (std::size_t i = m_saved; i < m_entries.size(); ++i) {
        pending += m_entries[i];
        pending += "\r\n";
    }
    AppendToLogFile(workingDirectory / "SMSLog.txt", pending, m_lockWait, m_clock);
    // Reached only when the append did not throw; moving the mark earlier would lose the entries
    // of a failed save.
    m_saved = m_entries.size();
}

} // namespace httpsms
