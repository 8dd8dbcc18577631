#include "sending/ResultCodes.h"

#include "sending/CodePage.h"
#include "sending/FileDescriptor.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace httpsms {
namespace {

constexpr const char* kFileName = "ErrCode.txt";

// Without O_NONBLOCK a FIFO in the file's place would block the start-up
// until some other process opened it for writing.
FileDescriptor OpenForReading(const std::filesystem::path& path) {
    return FileDescriptor(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
}

[[noreturn]] void FailToOpen() {
    throw Failure::File(Text("Cannot open file ") + kFileName);
}

// The shared lock keeps out writers that take the exclusive one while the
// table is read: others may read the file meanwhile, but not write it.
// A failed open, or a directory, FIFO or socket in the file's place, fails
// like a missing file. Gives the file's size.
std::size_t LockForReadingAndMeasure(const FileDescriptor& file) {
    struct stat status {};
    if (!file.IsOpen() || ::fstat(file.Get(), &status) != 0 || S_ISDIR(status.st_mode) ||
        S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode) ||
        ::flock(file.Get(), LOCK_SH | LOCK_NB) != 0) {
        FailToOpen();
    }
    return static_cast<std::size_t>(status.st_size);
}

// The whole file in one piece. A read that fails part way fails the load
// like a failed open; a file that shrank meanwhile gives what it still held.
Text ReadWholeFile(const FileDescriptor& file, std::size_t size) {
    Text content(size, '\0');
    std::size_t filled = 0;
    while (filled < content.size()) {
        const ssize_t got = ::read(file.Get(), content.data() + filled, content.size() - filled);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            FailToOpen();
        }
        if (got == 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    content.resize(filled);
    return content;
}

// The file's text up to its first NUL. A cut text gives back the room it
// no longer needs, since the table keeps it for the life of the process.
Text ReadKeptText(const std::filesystem::path& path) {
    const FileDescriptor file = OpenForReading(path);
    Text content = ReadWholeFile(file, LockForReadingAndMeasure(file));
    const void* nul = std::memchr(content.data(), '\0', content.size());
    if (nul != nullptr) {
        content.resize(static_cast<std::size_t>(static_cast<const char*>(nul) - content.data()));
        content.shrink_to_fit();
    }
    return content;
}

} // namespace

ResultCodes::ResultCodes() : m_text("Memo1"), m_lines(FindLines(m_text)) {}

void ResultCodes::LoadResultCodes(const std::filesystem::path& workingDirectory) {
    try {
        Text text = ReadKeptText(workingDirectory / kFileName);
        std::vector<LineSpan> lines = FindLines(text);
        m_text = std::move(text);
        m_lines = std::move(lines);
    } catch (const std::bad_alloc&) {
        DropLines();
        throw Failure::File("Text exceeds memo capacity");
    } catch (const std::length_error&) {
        DropLines();
        throw Failure::File("Text exceeds memo capacity");
    }
}

// Gives the memory back too: it has just run out.
void ResultCodes::DropLines() {
    m_lines = std::vector<LineSpan>();
    m_text = Text();
}

std::string_view ResultCodes::Line(std::size_t index) const {
    const LineSpan& span = m_lines.at(index);
    return std::string_view(m_text.data() + span.offset, span.length);
}

Text ResultCodes::FindResultText(std::string_view replyCode) const {
    for (const LineSpan& span : m_lines) {
        const std::string_view line(m_text.data() + span.offset, span.length);
        const std::size_t equals = line.find('=');
        if (equals != std::string_view::npos &&
            EqualsIgnoringUnicodeCase(line.substr(0, equals), replyCode)) {
            return Text(line.substr(equals + 1));
        }
    }
    return Text();
}

Text ExtractReplyCode(std::string_view replyText) {
    const std::size_t colon = replyText.find(':');
    if (colon == std::string_view::npos) {
        return Text(replyText);
    }
    return Text(TrimLowBytes(replyText.substr(0, colon)));
}

} // namespace httpsms
