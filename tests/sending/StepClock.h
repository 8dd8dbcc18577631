#pragma once
// A steady clock for tests that moves on by a fixed step at every reading,
// so that a wait's limits pass after a known amount of work instead of real
// time.

#include <chrono>
#include <functional>

namespace httpsms {

class StepClock {
  public:
    using TimePoint = std::chrono::steady_clock::time_point;

    explicit StepClock(std::chrono::microseconds step) : m_step(step) {}

    TimePoint Now() {
        m_now += m_step;
        return m_now;
    }
    // The time of the last reading, without moving on.
    TimePoint Peek() const { return m_now; }
    std::function<TimePoint()> Function() {
        return [this] { return Now(); };
    }

  private:
    std::chrono::microseconds m_step;
    TimePoint m_now{};
};

} // namespace httpsms
