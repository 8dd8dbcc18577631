#pragma once
// A password, or a buffer built from one (a request body, a request head
// with the proxy's credentials, their Base64), that no copy outlives: every
// buffer it gives up, by growing, by being moved from or by its end, is
// wiped first, on every path out of a scope, an exception's too.

#include "sending/Secrets.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace httpsms {

// Wipes what it hands back before the memory is freed.
template <class T> struct WipingAllocator {
    using value_type = T;

    WipingAllocator() = default;
    template <class U> WipingAllocator(const WipingAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) { return std::allocator<T>().allocate(count); }
    void deallocate(T* items, std::size_t count) noexcept {
        WipeBytes(items, count * sizeof(T));
        std::allocator<T>().deallocate(items, count);
    }

    template <class U>
    friend bool operator==(const WipingAllocator&, const WipingAllocator<U>&) noexcept {
        return true;
    }
};

// Move-only: a copy is made only by Copy, where the code says so. A vector
// rather than a string, so that no bytes ever sit in a small-string buffer
// inside the object, where a move would leave them behind.
class Secret {
  public:
    Secret() = default;
    // Copies `bytes`; what they are in stays the caller's to wipe.
    explicit Secret(std::string_view bytes);
    // Takes `bytes` and wipes the string they came in.
    explicit Secret(std::string&& bytes);
    ~Secret() = default;

    // Leaves `other` empty, holding no buffer.
    Secret(Secret&& other) noexcept;
    Secret& operator=(Secret&& other) noexcept;
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;

    std::string_view View() const { return {m_bytes.data(), m_bytes.size()}; }
    std::size_t Size() const { return m_bytes.size(); }
    bool Empty() const { return m_bytes.empty(); }
    char* Data() { return m_bytes.data(); }

    void Reserve(std::size_t size) { m_bytes.reserve(size); }
    // Growing or shrinking keeps the bytes in place up to the smaller size.
    // Out of line: inlined into a caller with constant sizes, GCC 12 at -O3
    // takes the vector's relocation for an overflow and warns.
    void Resize(std::size_t size);
    void Append(std::string_view bytes);
    Secret Copy() const { return Secret(View()); }
    // Empty again, the buffer wiped and freed.
    void Wipe() noexcept;

    friend bool operator==(const Secret& secret, std::string_view bytes) {
        return secret.View() == bytes;
    }

  private:
    std::vector<char, WipingAllocator<char>> m_bytes;
};

} // namespace httpsms
