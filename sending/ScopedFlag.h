#pragma once
// A flag that is set for exactly as long as a scope lasts, whichever way the
// scope is left, so that a failure cannot leave an exchange or a run marked
// busy for good.

namespace httpsms {

class ScopedFlag {
  public:
    explicit ScopedFlag(bool& flag) : m_flag(flag) { m_flag = true; }
    ~ScopedFlag() { m_flag = false; }
    ScopedFlag(const ScopedFlag&) = delete;
    ScopedFlag& operator=(const ScopedFlag&) = delete;

  private:
    bool& m_flag;
};

} // namespace httpsms
