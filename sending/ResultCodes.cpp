#include "sending/ResultCodes.h"

#include "sending/CodePage.h"
#include "sending/Failure.h"
#include "sending/ResultCodesFile.h"

#include <cstring>
#include <new>
#include <stdexcept>

namespace httpsms {
namespace {

constexpr const char* kFileName = "ErrCode.txt";

// The file's text up to its first NUL. A cut text gives back the room it
// no longer needs, since the table keeps it for the life of the process.
Text ReadKeptText(const std::filesystem::path& path) {
    Text content = ReadResultCodesFile(path);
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
        // Text and spans are built in locals first, so a file that cannot be opened leaves the old
        // table whole.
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
        if (equals != std::string_view::npos && IsReplyCode(line.substr(0, equals), replyCode)) {
            return Text(line.substr(equals + 1));
        }
    }
    return Text();
}

bool IsReplyCode(std::string_view code, std::string_view replyCode) {
    return EqualsIgnoringUnicodeCase(code, replyCode);
}

Text ExtractReplyCode(std::string_view replyText) {
    const std::size_t colon = replyText.find(':');
    if (colon == std::string_view::npos) {
        return Text(replyText);
    }
    // A reply " 7 : done" gives "7".
    return Text(TrimLowBytes(replyText.substr(0, colon)));
}

} // namespace httpsms
