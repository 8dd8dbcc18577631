#include "sending/http/ReplyReader.h"

#include "sending/AsciiCase.h"
#include "sending/Text.h"

#include <algorithm>
#include <limits>

namespace httpsms {
namespace {

constexpr std::size_t kReadPiece = 16384;
// ReadLine drops consumed bytes only from this size on, or when none are left; doing so for each
// line would move the rest of the buffer every time.
constexpr std::size_t kCompactAt = 32768;

int HexDigitValue(char byte) {
    const auto value = static_cast<unsigned char>(byte);
    if (value >= '0' && value <= '9') {
        return value - '0';
    }
    if (value >= 'A' && value <= 'F') {
        return value - 'A' + 10;
    }
    if (value >= 'a' && value <= 'f') {
        return value - 'a' + 10;
    }
    return -1;
}

// Digits in `base` only; a value past the size range saturates.
std::optional<std::size_t> ParseUnsigned(std::string_view digits, unsigned base) {
    if (digits.empty()) {
        return std::nullopt;
    }
    constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();
    std::size_t value = 0;
    for (char byte : digits) {
        const int digit = HexDigitValue(byte);
        // Letters are read as hexadecimal digits first, so the base test is what refuses "1A" as a
        // decimal number.
        if (digit < 0 || static_cast<unsigned>(digit) >= base) {
            return std::nullopt;
        }
        const auto unit = static_cast<std::size_t>(digit);
        // Tested before multiplying, so nothing wraps around. A saturated value stays at the
        // maximum, while a wrong digit further on still makes the whole number invalid.
        value = value > (kMax - unit) / base ? kMax : value * base + unit;
    }
    return value;
}

// The last coding of every Transfer-Encoding value taken together, as one
// list; empty list elements do not count. Empty when there is no coding.
Text FinalCoding(const ReplyHead& head) {
    const std::vector<Text> values = head.Values("Transfer-Encoding");
    // Read from the back: "gzip, chunked" gives "chunked", and "chunked, ," skips two empty
    // elements before it gives the same.
    for (auto value = values.rbegin(); value != values.rend(); ++value) {
        std::string_view rest = *value;
        while (!rest.empty()) {
            const std::size_t comma = rest.rfind(',');
            const std::size_t start = comma == std::string_view::npos ? 0 : comma + 1;
            const std::string_view coding = TrimBlanks(rest.substr(start));
            if (!coding.empty()) {
                return Text(coding);
            }
            rest = rest.substr(0, comma == std::string_view::npos ? 0 : comma);
        }
    }
    return {};
}

[[noreturn]] void Fail(ExchangeFailure failure) {
    throw Failure(failure);
}

} // namespace

std::optional<std::size_t> CountedLength(std::string_view value) {
    return ParseUnsigned(TrimLowBytes(value), 10);
}

// Extensions after the size are cut off, so "1A;name=x" gives 26. A line that starts with a blank
// leaves no digits and gives nothing.
std::optional<std::size_t> ChunkSize(std::string_view line) {
    return ParseUnsigned(line.substr(0, line.find_first_of(" \t;")), 16);
}

std::optional<int> StatusCode(std::string_view statusLine) {
    const std::size_t blank = statusLine.find(' ');
    if (blank == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view code = statusLine.substr(blank + 1);
    // "HTTP/1.1 200 OK" leaves "200"; a second blank right after the first leaves an empty code
    // and so no value.
    code = code.substr(0, code.find(' '));
    // Nine digits reach 999999999 at most, which fits the int of the final cast.
    if (code.size() > 9) {
        return std::nullopt;
    }
    const std::optional<std::size_t> value = ParseUnsigned(code, 10);
    if (!value) {
        return std::nullopt;
    }
    return static_cast<int>(*value);
}

ReplyReader::ReplyReader(ByteSource& source, ReplyLimits limits)
    : m_source(source), m_limits(limits) {}

ReplyHead ReplyReader::ReadFinalHead(std::chrono::milliseconds timeout,
                                     const std::function<void(const ReplyHead&)>& onHead) {
    std::size_t interimReplies = 0;
    for (;;) {
        ReplyHead head = ReadHead(timeout);
        // The hook sees interim heads as well, before the limit on them is tested.
        if (onHead) {
            onHead(head);
        }
        if (!head.IsInterim()) {
            return head;
        }
        if (++interimReplies > m_limits.maxInterimReplies) {
            Fail(ExchangeFailure::TooManyInterimReplies);
        }
    }
}

ReplyHead ReplyReader::ReadHead(std::chrono::milliseconds timeout) {
    ReplyHead head;
    // A stray line break after an interim reply (or before the first one)
    // is no status line; the lines skipped count toward the head's bound.
    std::size_t headBytes = 0;
    bool statusComplete = true;
    do {
        statusComplete = ReadLine(head.statusLine, timeout);
        if (!statusComplete && head.statusLine.empty()) {
            Fail(ExchangeFailure::ConnectionClosedGracefully);
        }
        headBytes += head.statusLine.size() + 2;
        if (headBytes > m_limits.maxHeadBytes) {
            Fail(ExchangeFailure::ReplyHeadTooLarge);
        }
    } while (head.statusLine.empty());
    head.statusCode = StatusCode(head.statusLine);
    head.closedInHead = !statusComplete;
    head.statusLineCut = !statusComplete;
    Text line;
    while (!head.closedInHead) {
        head.closedInHead = !ReadLine(line, timeout);
        if (line.empty()) {
            break;
        }
        headBytes += line.size() + 2;
        if (headBytes > m_limits.maxHeadBytes) {
            Fail(ExchangeFailure::ReplyHeadTooLarge);
        }
        AddHeaderLine(head, line);
    }
    return head;
}

void ReplyReader::AddHeaderLine(ReplyHead& head, std::string_view line) const {
    // The caller stops at empty lines, so there is a first byte. "X: a" followed by " b" gives the
    // value "a b"; a continuation before any field is dropped.
    if (IsBlank(line.front())) {
        const std::string_view continuation = TrimBlanks(line);
        if (!head.fields.empty() && !continuation.empty()) {
            Text& value = head.fields.back().value;
            if (!value.empty()) {
                value += ' ';
            }
            value += continuation;
        }
        return;
    }
    // The first colon separates name and value, so "Date: 10:30" keeps its second colon.
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
        return;
    }
    head.fields.push_back(
        {Text(TrimBlanks(line.substr(0, colon))), Text(TrimBlanks(line.substr(colon + 1)))});
}

// Chunked framing only when chunked is the final coding; any other coding
// leaves the close to end the body, and either wins over a Content-Length.
bool ReplyReader::ReadBody(const ReplyHead& head, std::chrono::milliseconds timeout,
                           std::string* kept) {
    // The result is true when the peer's close ended the body, so that no further reply can follow
    // on this connection.
    const Text finalCoding = FinalCoding(head);
    if (EqualsIgnoringAsciiCase(finalCoding, "chunked")) {
        ReadChunked(timeout, kept);
        return false;
    }
    if (finalCoding.empty() && head.Has("Content-Length")) {
        // A length that is no plain decimal number is passed over, and the body then runs until
        // the close.
        if (const auto length = CountedLength(head.Value("Content-Length"))) {
            return !ReadCounted(*length, timeout, kept);
        }
    }
    ReadUntilClosed(timeout, kept);
    return true;
}

void ReplyReader::ReadChunked(std::chrono::milliseconds timeout, std::string* kept) {
    Text line;
    for (;;) {
        if (!ReadLine(line, timeout)) {
            Fail(ExchangeFailure::ConnectionClosedGracefully);
        }
        const std::optional<std::size_t> size = ChunkSize(line);
        if (!size || *size == 0) {
            break;
        }
        if (!ReadCounted(*size, timeout, kept)) {
            Fail(ExchangeFailure::ConnectionClosedGracefully);
        }
        // The line end after the data is not part of the chunk's size. Left unread, it would be
        // taken for an empty size line and end the body too early.
        SkipLine(timeout);
    }
    SkipLine(timeout);
}

void ReplyReader::SkipLine(std::chrono::milliseconds timeout) {
    Text line;
    if (!ReadLine(line, timeout)) {
        Fail(ExchangeFailure::ConnectionClosedGracefully);
    }
}

// False when the peer closed before `count` bytes came.
bool ReplyReader::ReadCounted(std::size_t count, std::chrono::milliseconds timeout,
                              std::string* kept) {
    while (count > 0) {
        // The buffer is emptied only when used up, so a long body passes through it without piling
        // up.
        if (m_position == m_buffer.size()) {
            m_buffer.clear();
            m_position = 0;
            if (!Fill(timeout)) {
                return false;
            }
        }
        const std::size_t take = std::min(count, m_buffer.size() - m_position);
        Keep(kept, std::string_view(m_buffer).substr(m_position, take));
        m_position += take;
        count -= take;
    }
    return true;
}

void ReplyReader::ReadUntilClosed(std::chrono::milliseconds timeout, std::string* kept) {
    // The count is out of reach in practice, so the close is the expected end and the result is
    // not needed.
    ReadCounted(std::numeric_limits<std::size_t>::max(), timeout, kept);
}

std::string ReplyReader::TakeUnread() {
    std::string unread = m_buffer.substr(m_position);
    // Emptied so that the bytes handed over are not read here a second time.
    m_buffer.clear();
    m_position = 0;
    return unread;
}

void ReplyReader::Keep(std::string* kept, std::string_view bytes) const {
    // Bytes past the cap are dropped but have still been consumed, which keeps the framing in
    // step. With a cap of 10 and 8 bytes kept, a piece of 5 adds 2. The size test also keeps the
    // subtraction from wrapping around.
    if (kept != nullptr && kept->size() < m_limits.maxKeptBody) {
        kept->append(bytes.substr(0, m_limits.maxKeptBody - kept->size()));
    }
}

// A line ends at LF, with a CR just before it dropped. False when the peer
// closed before the LF; `line` then holds what came of it.
bool ReplyReader::ReadLine(Text& line, std::chrono::milliseconds timeout) {
    // Done before any index is taken, because erasing shifts all of them.
    if (m_position >= kCompactAt || m_position == m_buffer.size()) {
        m_buffer.erase(0, m_position);
        m_position = 0;
    }
    std::size_t scanned = m_position;
    bool complete = true;
    std::size_t end = 0;
    for (;;) {
        const std::size_t lineFeed = m_buffer.find('\n', scanned);
        if (lineFeed != std::string::npos) {
            end = lineFeed;
            break;
        }
        // The next search starts here, so a line that comes in many pieces is not scanned again
        // from its start. The limit is tested before more is read, which bounds the buffer for a
        // line that never ends.
        scanned = m_buffer.size();
        // One byte more than the limit may still be the CR of a CR LF.
        if (scanned - m_position > m_limits.maxLineLength + 1) {
            Fail(ExchangeFailure::MaxLineLengthExceeded);
        }
        if (!Fill(timeout)) {
            complete = false;
            end = m_buffer.size();
            break;
        }
    }
    // Taken before the CR is dropped: for "ab", CR, LF from position 0 the next line starts at 4
    // while the end moves from 3 to 2. Comparing with m_position keeps an empty line from looking
    // at a byte before its own start.
    const std::size_t next = complete ? end + 1 : end;
    if (end > m_position && m_buffer[end - 1] == '\r') {
        --end;
    }
    // Needed besides the test in the loop, since a line that arrives whole never reaches that one.
    CheckLineLength(end - m_position);
    line.assign(m_buffer, m_position, end - m_position);
    m_position = next;
    return complete;
}

void ReplyReader::CheckLineLength(std::size_t length) const {
    if (length > m_limits.maxLineLength) {
        Fail(ExchangeFailure::MaxLineLengthExceeded);
    }
}

bool ReplyReader::Fill(std::chrono::milliseconds timeout) {
    // Remembering the end makes later calls fail at once, while bytes already buffered can still
    // be read.
    if (m_closed) {
        return false;
    }
    m_closed = !m_source.ReadSome(m_buffer, kReadPiece, timeout);
    return !m_closed;
}

} // namespace httpsms
