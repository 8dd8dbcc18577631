#include "cli/RetryFile.h"

#include "cli/UsageError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace httpsms::cli {
namespace {

bool TakesLines(const struct stat& status) {
    return S_ISREG(status.st_mode) || S_ISCHR(status.st_mode);
}

std::string CannotWrite(const std::string& name, const std::string& reason) {
    return "cannot write " + name + ": " + reason;
}

// By device and inode when both exist; otherwise by the path they resolve
// to, so "./retry.txt" and "retry.txt" are one file before either exists.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    struct stat first {};
    struct stat second {};
    const bool firstThere = ::stat(a.c_str(), &first) == 0;
    const bool secondThere = ::stat(b.c_str(), &second) == 0;
    if (firstThere && secondThere) {
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    }
    std::error_code ignored;
    return std::filesystem::weakly_canonical(std::filesystem::absolute(a), ignored) ==
           std::filesystem::weakly_canonical(std::filesystem::absolute(b), ignored);
}

} // namespace

RetryFile::RetryFile(std::string name)
    : m_name(std::move(name)),
      m_file(::open(m_name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644)) {
    if (!m_file.IsOpen()) {
        throw RetryFileError(CannotWrite(m_name, std::strerror(errno)));
    }
    struct stat status {};
    if (::fstat(m_file.Get(), &status) != 0 || !TakesLines(status)) {
        throw RetryFileError(CannotWrite(m_name, "not a regular file"));
    }
    const int flags = ::fcntl(m_file.Get(), F_GETFL);
    if (flags < 0 || ::fcntl(m_file.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        throw RetryFileError(CannotWrite(m_name, std::strerror(errno)));
    }
}

bool RetryFile::Write(const std::vector<Text>& lines, const TextEncoding& encoding,
                      std::FILE* err) {
    std::string bytes;
    for (const Text& line : lines) {
        bytes += encoding.FromCodePage950(line);
        bytes += '\n';
    }
    struct stat status {};
    if (::fstat(m_file.Get(), &status) == 0 && S_ISREG(status.st_mode) &&
        (::ftruncate(m_file.Get(), 0) != 0 || ::lseek(m_file.Get(), 0, SEEK_SET) != 0)) {
        std::fprintf(err, "httpsms-send: %s\n", CannotWrite(m_name, std::strerror(errno)).c_str());
        return false;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(m_file.Get(), bytes.data() + done, bytes.size() - done);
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

void RefuseRetryFilesOverOtherFiles(const SendOptions& options) {
    const std::filesystem::path directory(options.directory);
    struct Named {
        const char* option;
        const std::optional<std::string>& name;
    };
    for (const Named retry :
         {Named{"--failed-to", options.failedTo}, Named{"--unsure-to", options.unsureTo}}) {
        if (!retry.name) {
            continue;
        }
        for (const char* own : {"SMSLog.txt", "ErrCode.txt"}) {
            if (SameFile(*retry.name, directory / own)) {
                throw UsageError(std::string(retry.option) + " " + *retry.name + " is " + own +
                                 (options.directory == "." ? "" : " of -C") +
                                 ": the list of lines to send again would replace it; name "
                                 "another file");
            }
        }
    }
    if (options.failedTo && options.unsureTo && SameFile(*options.failedTo, *options.unsureTo)) {
        throw UsageError("--failed-to and --unsure-to name the same file: the lines the gateway "
                         "may have received must stay apart; name two files");
    }
}

} // namespace httpsms::cli
