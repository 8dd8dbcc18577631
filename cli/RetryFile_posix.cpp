#include "cli/FileAccess.h"
#include "cli/RetryFile.h"
#include "sending/FileDescriptor.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace httpsms::cli {
namespace {

// Character devices are let in so that /dev/null or a terminal can be named; folders, FIFOs,
// sockets and block devices are turned away.
bool TakesLines(const struct stat& status) {
    return S_ISREG(status.st_mode) || S_ISCHR(status.st_mode);
}

bool SameIdentity(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Where a name leads before its file is there: a dangling symbolic link
// leads to the file an open would make, through any links of the folders.
std::filesystem::path WhereItLeads(const std::filesystem::path& name) {
    std::filesystem::path path = AbsolutePath(name);
    std::error_code error;
    for (int hop = 0;
         hop < 40 && std::filesystem::is_symlink(std::filesystem::symlink_status(path, error));
         ++hop) {
        const std::filesystem::path target = std::filesystem::read_symlink(path, error);
        if (error) {
            break;
        }
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return std::filesystem::weakly_canonical(path, error);
}

} // namespace

struct RetryFile::File {
    FileDescriptor descriptor;
};

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    struct stat first {};
    struct stat second {};
    const bool firstThere = ::stat(a.c_str(), &first) == 0;
    const bool secondThere = ::stat(b.c_str(), &second) == 0;
    if (firstThere && secondThere) {
        return SameIdentity(first, second);
    }
    return WhereItLeads(a) == WhereItLeads(b);
}

bool RetryFile::IsFileAt(const std::filesystem::path& path) const {
    struct stat open {};
    struct stat named {};
    return ::fstat(m_file->descriptor.Get(), &open) == 0 && ::stat(path.c_str(), &named) == 0 &&
           SameIdentity(open, named);
}

bool RetryFile::IsSameFileAs(const RetryFile& other) const {
    struct stat one {};
    struct stat another {};
    return ::fstat(m_file->descriptor.Get(), &one) == 0 &&
           ::fstat(other.m_file->descriptor.Get(), &another) == 0 && SameIdentity(one, another);
}

// O_NONBLOCK makes a FIFO without a reader fail at once instead of waiting, and O_NOCTTY keeps a
// terminal from becoming the controlling one. m_name is declared before m_file, so it is filled
// when open reads it.
RetryFile::RetryFile(std::string name)
    : m_name(std::move(name)),
      m_file(std::make_unique<File>(File{FileDescriptor(
          ::open(m_name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644))})) {
    const int fd = m_file->descriptor.Get();
    if (!m_file->descriptor.IsOpen()) {
        throw RetryFileError(CannotWrite(m_name, std::strerror(errno)));
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !TakesLines(status)) {
        throw RetryFileError(CannotWrite(m_name, "not a regular file"));
    }
    // The flag served only the open: left on, a write to a slow terminal could give EAGAIN, which
    // Replace takes as a failure.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        throw RetryFileError(CannotWrite(m_name, std::strerror(errno)));
    }
}

RetryFile::~RetryFile() = default;

bool RetryFile::Replace(const std::string& bytes, std::FILE* err) {
    const int fd = m_file->descriptor.Get();
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
        (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0)) {
        std::fprintf(err, "httpsms-send: %s\n", CannotWrite(m_name, std::strerror(errno)).c_str());
        return false;
    }
    return Append(bytes, err);
}

bool RetryFile::Append(const std::string& bytes, std::FILE* err) {
    const int fd = m_file->descriptor.Get();
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            std::fprintf(err, "httpsms-send: %s\n",
                         CannotWrite(m_name, std::strerror(errno)).c_str());
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

std::optional<std::string> RetryFileProblem(const std::string& name) {
    struct stat status {};
    if (::stat(name.c_str(), &status) == 0) {
        if (!TakesLines(status)) {
            return CannotWrite(name, "not a regular file");
        }
        if (::access(name.c_str(), W_OK) != 0) {
            return CannotWrite(name, std::strerror(errno));
        }
        return std::nullopt;
    }
    // Only a missing name goes on to the folder test; a missing folder gives ENOENT here too and
    // fails at access below.
    if (errno != ENOENT) {
        return CannotWrite(name, std::strerror(errno));
    }
    std::filesystem::path folder = std::filesystem::path(name).parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    if (::access(folder.c_str(), W_OK) != 0) {
        return CannotWrite(name, std::strerror(errno));
    }
    return std::nullopt;
}

} // namespace httpsms::cli
