#pragma once
// The send run's seams of every window test: the working directory given,
// a fixed clock, the neutral time stamps and a pause that is recorded, not
// slept, and runs what a test wants done during it.

#include "sending/SendRun.h"
#include "tests/support/FixedLocalTime.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <vector>

namespace httpsms {

inline SendRunSeams RecordedRunSeams(const std::filesystem::path& directory,
                                     std::vector<std::chrono::milliseconds>& pauses,
                                     const std::function<void()>& duringPause) {
    SendRunSeams seams;
    seams.workingDirectory = directory;
    seams.localClock = FixedLocalTime;
    seams.timeStampFormat = TimeStampFormat::Neutral();
    seams.pause = [&pauses, &duringPause](std::chrono::milliseconds length) {
        pauses.push_back(length);
        if (duringPause) {
            duringPause();
        }
    };
    return seams;
}

} // namespace httpsms
