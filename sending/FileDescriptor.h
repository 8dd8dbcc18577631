#pragma once
// Owns one open file descriptor of the core and closes it when it goes, so
// that no path out of a function leaves a file open.

#include <unistd.h>
#include <utility>

namespace httpsms {

class FileDescriptor {
  public:
    // A negative number, as a failed open() gives, owns nothing.
    explicit FileDescriptor(int descriptor) noexcept : m_descriptor(descriptor) {}
    ~FileDescriptor() {
        if (m_descriptor >= 0) {
            ::close(m_descriptor);
        }
    }
    FileDescriptor(FileDescriptor&& other) noexcept
        : m_descriptor(std::exchange(other.m_descriptor, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        std::swap(m_descriptor, other.m_descriptor);
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    bool IsOpen() const { return m_descriptor >= 0; }
    int Get() const { return m_descriptor; }

  private:
    int m_descriptor;
};

} // namespace httpsms
