#pragma once
// The activity log: entries only ever appended, held by the front end for
// the life of the process, and appended to "SMSLog.txt" by each save.

#include "sending/Text.h"

#include <cstddef>
#include <filesystem>
#include <vector>

namespace httpsms {

class ActivityLog {
public:
    void Append(Text entry);
    const std::vector<Text>& Entries() const { return m_entries; }

    // Appends to "SMSLog.txt" in `workingDirectory` every entry not yet
    // written, each followed by CR LF; the file is never emptied. Fails with
    // "Cannot create file SMSLog.txt" or "Stream write error"; the entries
    // then stay unwritten for the next save.
    void Save(const std::filesystem::path& workingDirectory);

private:
    std::vector<Text> m_entries;
    std::size_t m_saved = 0;
};

} // namespace httpsms
