#pragma once
// A log saved into a temporary folder of its own, for the log's tests on
// every platform and for Linux's own.

#include "sending/ActivityLog.h"
#include "sending/Failure.h"
#include "tests/support/TempDirectory.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace httpsms {

class ActivityLogTest : public testing::Test {
  protected:
    std::filesystem::path File() const { return m_dir.Path() / "SMSLog.txt"; }
    std::string FileBytes() const { return ReadFileBytes(File()); }

    // The failure message of a save, or "" when it succeeded.
    std::string SaveFailure(const std::filesystem::path& directory) {
        try {
            m_log.Save(directory);
        } catch (const Failure& failure) {
            return failure.Message();
        }
        return "";
    }
    std::string SaveFailure() { return SaveFailure(m_dir.Path()); }

    // A clock for a save's wait for the lock that only the save's own pauses
    // move; m_lockPaused adds them up.
    LockClock SteppingLockClock() {
        return LockClock{[this] { return m_lockNow; },
                         [this](std::chrono::milliseconds length) {
                             m_lockNow += length;
                             m_lockPaused += length;
                         }};
    }

    TempDirectory m_dir;
    ActivityLog m_log;
    std::chrono::steady_clock::time_point m_lockNow{};
    std::chrono::milliseconds m_lockPaused{0};
};

} // namespace httpsms
