#include "sending/ActivityLog.h"

#include <cerrno>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace httpsms {
namespace {

constexpr const char* kFileName = "SMSLog.txt";

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() { ::close(m_fd); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return m_fd; }

  private:
    int m_fd;
};

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

void ActivityLog::Append(Text entry) {
    m_entries.push_back(std::move(entry));
}

void ActivityLog::Save(const std::filesystem::path& workingDirectory) {
    const std::filesystem::path file = workingDirectory / kFileName;
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        throw Failure(Text("Cannot create file ") + kFileName);
    }
    const FileDescriptor closer(fd);
    struct stat before {};
    if (::fstat(fd, &before) != 0) {
        throw Failure("Stream write error");
    }
    Text pending;
    for (std::size_t i = m_saved; i < m_entries.size(); ++i) {
        pending += m_entries[i];
        pending += "\r\n";
    }
    if (!WriteAll(fd, pending)) {
        // A half entry would glue itself to the next save's first entry.
        // Where the file cannot be cut (a device) there is nothing to mend.
        [[maybe_unused]] const int cut = ::ftruncate(fd, before.st_size);
        throw Failure("Stream write error");
    }
    m_saved = m_entries.size();
}

} // namespace httpsms
