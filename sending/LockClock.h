#pragma once
// What a save of the activity log reads the time from while it waits for
// the file's lock, and how it pauses between tries.

#include <chrono>
#include <functional>

namespace httpsms {

// Tests give a clock they move on themselves.
struct LockClock {
    std::function<std::chrono::steady_clock::time_point()> now = [] {
        return std::chrono::steady_clock::now();
    };
    std::function<void(std::chrono::milliseconds)> pause;
};

} // namespace httpsms
