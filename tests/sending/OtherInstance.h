#pragma once
// Another instance of the program beside the test, in a process of its own:
// it takes the log's lock as a save does (flock on Linux, LockFileEx on
// Windows) and appends its bytes when let go.

#include <filesystem>
#include <memory>
#include <string>

namespace httpsms {

class OtherInstanceHoldingTheLock {
  public:
    // Returns once the other process holds the lock of `file`, which it
    // makes when missing, or has failed to take it.
    OtherInstanceHoldingTheLock(const std::filesystem::path& file, std::string bytes);
    ~OtherInstanceHoldingTheLock();
    OtherInstanceHoldingTheLock(const OtherInstanceHoldingTheLock&) = delete;
    OtherInstanceHoldingTheLock& operator=(const OtherInstanceHoldingTheLock&) = delete;

    bool Locked() const;

    // Lets it append and end, which drops its lock; true when it appended.
    bool Release();

  private:
    class Process;
    std::unique_ptr<Process> m_process;
};

} // namespace httpsms
