#include "cli/TextEncoding.h"

#include "cli/ByteOrderMark.h"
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

[[noreturn]] void RefuseInvalid(std::u16string_view valid, const std::string& encoding,
                                const TextPlace& place) {
    const std::string where = place.secret ? "" : PositionOf(valid, valid.size(), place.multiLine);
    throw UsageError(place.name + where + ": not valid " + encoding +
                     " (--encoding names the encoding of arguments and files)");
}

Text EncodeOrRefuse(std::u16string_view text, const TextPlace& place) {
    EncodeCodePage950Result encoded = EncodeCodePage950(text);
    if (!encoded.unrepresentable) {
        return std::move(encoded.bytes);
    }
    if (place.secret) {
        throw UsageError(place.name +
                         " holds a character that code page 950 (Big5) cannot represent");
    }
    const Unrepresentable found = FindUnrepresentable(text, *encoded.unrepresentable);
    throw UsageError(place.name + PositionOf(text, found.index, place.multiLine) + ": " +
                     found.words);
}

} // namespace

Unrepresentable FindUnrepresentable(std::u16string_view text, char32_t character) {
    std::u16string units;
    AppendCodePoint(units, character);
    return {text.find(units),
            CodePointName(character) + " cannot be represented in code page 950 (Big5)"};
}

TextEncoding::TextEncoding(std::string name, Origin origin)
    : m_name(std::move(name)), m_takesBytes(NamesCodePage950(m_name)), m_origin(origin) {
    const Text lower = ToLowerAscii(m_name);
    if (lower == "utf-16" || lower == "utf16" || lower == "utf-16le" || lower == "utf16le") {
        m_utf16 = Utf16::LittleEndian;
    } else if (lower == "utf-16be" || lower == "utf16be") {
        m_utf16 = Utf16::BigEndian;
    } else if (!m_takesBytes && !IsKnownCharacterSet(m_name.c_str())) {
        throw UsageError("unknown encoding \"" + m_name + "\" (try utf-8 or big5)");
    }
}

std::string TextEncoding::LocaleCodeset() {
    return SystemCodeset();
}

Text TextEncoding::ToCodePage950(std::string_view bytes, const TextPlace& place) const {
    if (m_utf16 != Utf16::None) {
        return TextEncoding(ArgumentCodesetBesideUtf16Files()).ToCodePage950(bytes, place);
    }
    if (m_takesBytes) {
        return Text(bytes);
    }
    std::u16string decoded;
    if (!DecodeCharacterSet(m_name.c_str(), bytes, decoded)) {
        RefuseInvalid(decoded, m_name, place);
    }
    std::u16string_view text = decoded;
    if (text.starts_with(u'\uFEFF')) {
        text.remove_prefix(1);
    }
    return EncodeOrRefuse(text, place);
}

Text TextEncoding::FileToCodePage950(std::string_view bytes, const TextPlace& place) const {
    const Mark mark = MarkAt(bytes);
    switch (mark) {
    case Mark::Utf8:
        return TextEncoding("UTF-8").ToCodePage950(bytes.substr(LengthOf(mark)), place);
    case Mark::Utf16Le:
    case Mark::Utf16Be:
        return Utf16ToCodePage950(bytes.substr(LengthOf(mark)), mark == Mark::Utf16Be, place);
    default:
        break;
    }
    if (m_utf16 != Utf16::None) {
        return Utf16ToCodePage950(bytes, m_utf16 == Utf16::BigEndian, place);
    }
    // A short Big5 text can be valid UTF-8 by chance, so a named big5 is
    // obeyed; only the default is second-guessed.
    if (m_takesBytes && m_origin == Origin::SystemDefault && LooksLikeUtf8(bytes)) {
        throw UsageError(place.name +
                         ": looks like UTF-8, but files are read as code page 950 (Big5) by "
                         "default here; give --encoding utf-8 if it is UTF-8, or --encoding big5 "
                         "if it is Big5");
    }
    return ToCodePage950(bytes, place);
}

Text TextEncoding::Utf16ToCodePage950(std::string_view bytes, bool bigEndian,
                                      const TextPlace& place) const {
    std::u16string decoded;
    if (!DecodeUtf16(bytes, bigEndian, decoded)) {
        RefuseInvalid(decoded, bigEndian ? "UTF-16BE" : "UTF-16LE", place);
    }
    return EncodeOrRefuse(decoded, place);
}

std::string TextEncoding::FromCodePage950(std::string_view text) const {
    return m_takesBytes ? std::string(text) : FromUtf16(DecodeCodePage950(text));
}

std::string TextEncoding::FromUtf16(std::u16string_view text) const {
    if (m_utf16 != Utf16::None) {
        return EncodeUtf16(text, m_utf16 == Utf16::BigEndian);
    }
    return m_takesBytes ? EncodeCodePage950Replacing(text)
                        : EncodeCharacterSetReplacing(m_name.c_str(), text);
}

std::string TextEncoding::FileFromCodePage950(std::string_view text) const {
    if (m_utf16 == Utf16::None) {
        return FromCodePage950(text);
    }
    return EncodeUtf16(u"\uFEFF", m_utf16 == Utf16::BigEndian) + FromCodePage950(text);
}

} // namespace httpsms::cli
