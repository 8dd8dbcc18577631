#pragma once
// What the fuzz targets share: a check that stops the run loudly (libFuzzer
// and the corpus replay both treat an abort as a finding), and a reader that
// takes the steering bytes off the front of an input.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace httpsms::fuzz {

[[noreturn]] inline void FailCheck(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, condition);
    std::abort();
}

#define FUZZ_CHECK(condition)                                                                      \
    ((condition) ? static_cast<void>(0)                                                            \
                 : ::httpsms::fuzz::FailCheck(#condition, __FILE__, __LINE__))

class FuzzInput {
  public:
    FuzzInput(const std::uint8_t* data, std::size_t size)
        : m_rest(reinterpret_cast<const char*>(data), size) {}

    // The next steering byte; 0 once the input is used up.
    std::uint8_t TakeByte() {
        if (m_rest.empty()) {
            return 0;
        }
        const auto byte = static_cast<std::uint8_t>(m_rest.front());
        m_rest.remove_prefix(1);
        return byte;
    }

    std::string_view TakeFront(std::size_t count) {
        const std::string_view front = m_rest.substr(0, count);
        m_rest.remove_prefix(front.size());
        return front;
    }

    std::string_view TakeBack(std::size_t count) {
        const std::size_t taken = count < m_rest.size() ? count : m_rest.size();
        const std::string_view back = m_rest.substr(m_rest.size() - taken);
        m_rest.remove_suffix(taken);
        return back;
    }

    std::string_view Rest() const { return m_rest; }

  private:
    std::string_view m_rest;
};

} // namespace httpsms::fuzz
