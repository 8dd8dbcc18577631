#include "cli/MessageTemplate.h"

#include "cli/RecipientTable.h"
#include "cli/UsageError.h"

#include <optional>

namespace httpsms::cli {
namespace {

constexpr std::string_view kDoubling = " (a brace of the text itself is written twice: {{ or }})";

// A brace byte may be the trail byte of a double-byte character ("{" is
// 0x7B), so the message is walked a character at a time: a lead byte and a
// trail byte in range are one character, anything else a byte of its own.
std::size_t CharacterLength(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x81 || lead > 0xFE || at + 1 >= text.size()) {
        return 1;
    }
    const auto trail = static_cast<unsigned char>(text[at + 1]);
    return (trail >= 0x40 && trail <= 0x7E) || (trail >= 0xA1 && trail <= 0xFE) ? 2 : 1;
}

bool IsLineBreak(char byte) {
    return byte == '\r' || byte == '\n';
}

// ", column C", or ", line L, column C" in a message of several lines, of
// the character at `at`, counting characters as the message's reader sees
// them.
std::string PositionOf(std::string_view text, std::size_t at) {
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t i = 0; i < at; i += CharacterLength(text, i)) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            continue;
        }
        if (IsLineBreak(text[i])) {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    const bool multiLine = text.find_first_of("\r\n") != std::string_view::npos;
    return (multiLine ? ", line " + std::to_string(line) : std::string()) + ", column " +
           std::to_string(column);
}

// The "}" that closes the name opened at `open`, or nullopt when a "{", a
// line break or the end comes first.
std::optional<std::size_t> ClosingBrace(std::string_view text, std::size_t open) {
    for (std::size_t i = open + 1; i < text.size(); i += CharacterLength(text, i)) {
        if (CharacterLength(text, i) == 2) {
            continue;
        }
        if (text[i] == '}') {
            return i;
        }
        if (text[i] == '{' || IsLineBreak(text[i])) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

bool IsDoubled(std::string_view text, std::size_t at) {
    return at + 1 < text.size() && text[at + 1] == text[at];
}

struct Placeholder {
    std::size_t column = 0;
    std::size_t end = 0; // past its "}"
};

// The column that the "{" at `open` names.
Placeholder ReadPlaceholder(std::string_view message, std::size_t open,
                            const std::vector<Text>& header, const std::string& place,
                            const TextEncoding& output) {
    const std::string where = place + PositionOf(message, open);
    const std::optional<std::size_t> close = ClosingBrace(message, open);
    if (!close) {
        throw UsageError(where + ": \"{\" opens a column name that no \"}\" closes" +
                         std::string(kDoubling));
    }
    const std::string_view name = message.substr(open + 1, *close - open - 1);
    if (name.empty()) {
        throw UsageError(where + ": \"{}\" names no column" + std::string(kDoubling));
    }
    const std::optional<std::size_t> column = FindColumnNamed(header, name);
    if (!column) {
        throw UsageError(where + ": {" + output.FromCodePage950(name) +
                         "} names no column of the table; its columns are " +
                         ListColumns(header, output));
    }
    return {*column, *close + 1};
}

} // namespace

MessageTemplate::MessageTemplate(std::string_view message, const std::vector<Text>& header,
                                 const std::string& place, const TextEncoding& output) {
    Text literal;
    std::size_t i = 0;
    while (i < message.size()) {
        const std::size_t length = CharacterLength(message, i);
        const char byte = message[i];
        if (length == 2 || (byte != '{' && byte != '}')) {
            literal.append(message.substr(i, length));
            i += length;
        } else if (IsDoubled(message, i)) {
            literal += byte;
            i += 2;
        } else if (byte == '}') {
            throw UsageError(place + PositionOf(message, i) + ": \"}\" closes no column name" +
                             std::string(kDoubling));
        } else {
            const Placeholder placeholder = ReadPlaceholder(message, i, header, place, output);
            m_literals.push_back(std::move(literal));
            literal.clear();
            m_columns.push_back(placeholder.column);
            i = placeholder.end;
        }
    }
    m_literals.push_back(std::move(literal));
}

Text MessageTemplate::FillFor(const std::vector<Text>& cells) const {
    std::size_t size = 0;
    for (const Text& literal : m_literals) {
        size += literal.size();
    }
    for (const std::size_t column : m_columns) {
        size += cells[column].size();
    }
    Text text;
    text.reserve(size);
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        text += m_literals[i];
        text += cells[m_columns[i]];
    }
    text += m_literals.back();
    return text;
}

} // namespace httpsms::cli
