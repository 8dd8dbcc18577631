#include "sending/Secret.h"

#include <utility>

namespace httpsms {

Secret::Secret(std::string_view bytes) : m_bytes(bytes.begin(), bytes.end()) {}

Secret::Secret(std::string&& bytes) {
    const WipedOnExit wipe(bytes);
    m_bytes.assign(bytes.begin(), bytes.end());
}

// Swapping rather than the vector's own move: only a swap is sure to leave
// the source with no buffer at all.
Secret::Secret(Secret&& other) noexcept {
    m_bytes.swap(other.m_bytes);
}

Secret& Secret::operator=(Secret&& other) noexcept {
    Secret taken;
    taken.m_bytes.swap(other.m_bytes);
    m_bytes.swap(taken.m_bytes);
    return *this;
}

void Secret::Resize(std::size_t size) {
    m_bytes.resize(size);
}

void Secret::Append(std::string_view bytes) {
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
}

void Secret::Wipe() noexcept {
    std::vector<char, WipingAllocator<char>>().swap(m_bytes);
}

} // namespace httpsms
