/*
 * Converts between a named encoding and code page 950 by way of UTF-16. When the name means code
 * page 950 itself, ToCodePage950 and FromCodePage950 hand the bytes on as they are. Input is
 * strict: what cannot be decoded or represented throws a UsageError, which gives the position
 * unless the place is secret. Output uses the replacing encoders instead, so it does not refuse a
 * character.
 */
#include "cli/TextEncoding.h"

#include "cli/SystemEncoding.h"
#include "cli/UsageError.h"
#include "cli/Utf16Units.h"
#include "sending/AsciiCase.h"
#include "sending/CodePage.h"

#include <array>
#include <cstdio>

namespace httpsms::cli {
namespace {

bool NamesCodePage950(std::string_view name) {
    const Text lower = ToLowerAscii(name);
    return lower == "big5" || lower == "cp950" || lower == "windows-950" || lower == "ms950";
}

std::string CodePointName(char32_t character) {
    std::array<char, 16> name{};
    std::snprintf(name.data(), name.size(), "U+%04X", static_cast<unsigned>(character));
    return name.data();
}

// " line L, column C" or " column C" for the code point at `index`, counting
// CR LF, LF and a lone CR as one line break each, as the run splits lines.
std::string PositionOf(std::u16string_view text, std::size_t index, bool multiLine) {
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t i = 0; i < index && i < text.size(); ++i) {
        const char16_t unit = text[i];
        // The CR of a CR LF is passed over and its LF ends the line, so the two count once.
        if (unit == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            continue;
        }
        if (unit == u'\r' || unit == u'\n') {
            ++line;
            // Only the lead half of a surrogate pair moves the column, so a pair is one column.
            column = 1;
        } else if (!IsTrailSurrogate(unit)) {
            ++column;
        }
    }
    std::string position = multiLine ? ", line " + std::to_string(line) + "," : ",";
    return position + " column " + std::to_string(column);
}

} // namespace

// m_name is declared before m_takesBytes, so it is already set when NamesCodePage950 reads it.
TextEncoding::TextEncoding(std::string name)
    : m_name(std::move(name)), m_takesBytes(NamesCodePage950(m_name)) {
    if (!m_takesBytes && !IsKnownCharacterSet(m_name.c_str())) {
        throw UsageError("unknown encoding \"" + m_name + "\" (try utf-8 or big5)");
    }
}

std::string TextEncoding::LocaleCodeset() {
    return SystemCodeset();
}

Text TextEncoding::ToCodePage950(std::string_view bytes, const TextPlace& place) const {
    if (m_takesBytes) {
        return Text(bytes);
    }
    std::u16string decoded;
    if (!DecodeCharacterSet(m_name.c_str(), bytes, decoded)) {
        // The end of what was decoded serves as the place of the failure: after "ab" it is column
        // 3.
        std::string where =
            place.secret ? "" : PositionOf(decoded, decoded.size(), place.multiLine);
        throw UsageError(place.name + where + ": not valid " + m_name +
                         " (--encoding names the encoding of arguments and files)");
    }
    std::u16string_view text = decoded;
    // Dropped before encoding and before any search below, so a character right after the mark is
    // at column 1.
    if (text.starts_with(u'\uFEFF')) {
        text.remove_prefix(1);
    }
    EncodeCodePage950Result encoded = EncodeCodePage950(text);
    if (!encoded.unrepresentable) {
        return std::move(encoded.bytes);
    }
    if (place.secret) {
        throw UsageError(place.name +
                         " holds a character that code page 950 (Big5) cannot represent");
    }
    // The character is turned back into UTF-16 to find its first occurrence in the text: U+1F600
    // is searched for as D83D DE00.
    const char32_t character = *encoded.unrepresentable;
    std::u16string unit;
    if (character > 0xFFFF) {
        unit = {LeadSurrogateOf(character), TrailSurrogateOf(character)};
    } else {
        unit = {static_cast<char16_t>(character)};
    }
    const std::size_t index = text.find(unit);
    throw UsageError(place.name + PositionOf(text, index, place.multiLine) + ": " +
                     CodePointName(character) + " cannot be represented in code page 950 (Big5)");
}

std::string TextEncoding::FromCodePage950(std::string_view text) const {
    return m_takesBytes ? std::string(text) : FromUtf16(DecodeCodePage950(text));
}

std::string TextEncoding::FromUtf16(std::u16string_view text) const {
    return m_takesBytes ? EncodeCodePage950Replacing(text)
                        : EncodeCharacterSetReplacing(m_name.c_str(), text);
}

} // namespace httpsms::cli
