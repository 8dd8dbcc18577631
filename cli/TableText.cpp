#include "cli/TableText.h"

#include "cli/DelimitedText.h"
#include "cli/UsageError.h"
#include "cli/Utf16Units.h"
#include "sending/AsciiCase.h"
#include "sending/CodePage.h"

#include <array>
#include <cstdio>
#include <optional>

namespace httpsms::cli {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";
constexpr const char* kCodePage950 = "code page 950 (Big5)";
// The converter's name for the exact Windows table, on both platforms.
constexpr const char* kCodePage950Set = "windows-950";

void AppendCodePoint(std::u16string& text, char32_t character) {
    if (character > 0xFFFF) {
        text += LeadSurrogateOf(character);
        text += TrailSurrogateOf(character);
    } else {
        text += static_cast<char16_t>(character);
    }
}

// The length of the sequence `lead` starts, its payload bits and the least
// code point that length may hold; nullopt for a byte that starts none.
struct Utf8Start {
    std::size_t length;
    char32_t bits;
    char32_t least;
};

std::optional<Utf8Start> StartOfSequence(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) {
        return Utf8Start{2, static_cast<char32_t>(lead & 0x1F), 0x80};
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return Utf8Start{3, static_cast<char32_t>(lead & 0x0F), 0x800};
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return Utf8Start{4, static_cast<char32_t>(lead & 0x07), 0x10000};
    }
    return std::nullopt;
}

// Which byte order a UTF-16 --encoding names; without a mark "UTF-16" is
// big-endian, as RFC 2781 has it.
std::optional<bool> Utf16BigEndian(const std::string& name) {
    const Text lower = ToLowerAscii(name);
    if (lower == "utf-16le" || lower == "utf16le") {
        return false;
    }
    if (lower == "utf-16be" || lower == "utf16be" || lower == "utf-16" || lower == "utf16") {
        return true;
    }
    return std::nullopt;
}

std::string CodePointName(char32_t character) {
    std::array<char, 16> name{};
    std::snprintf(name.data(), name.size(), "U+%04X", static_cast<unsigned>(character));
    return name.data();
}

// The row and column the byte after `before` (code page 950) falls in.
std::string PlaceAfter(std::string_view before, const TableSource& source,
                       const TextEncoding& output) {
    const DelimitedSplit split = SplitDelimited(before, TableDelimiter(source.format));
    static const std::vector<Text> kNoHeader;
    const std::vector<Text>& header = split.endRecord > 0 ? split.records[0].cells : kNoHeader;
    return TablePlace(source.name, split.endLine, split.endCell, header, output);
}

std::string WhyTaken(const TableEncoding& encoding) {
    switch (encoding.reason) {
    case TableEncodingReason::ByteOrderMark:
        return " (its byte-order mark says so)";
    case TableEncodingReason::Named:
        return " (--encoding names the encoding of arguments and files)";
    case TableEncodingReason::ValidUtf8: // taken because they are valid: never refused as invalid
    case TableEncodingReason::NotUtf8:
        break;
    }
    return ", nor UTF-8 (--encoding names the encoding of arguments and files)";
}

[[noreturn]] void RefuseInvalid(std::u16string_view validPart, const TableEncoding& encoding,
                                const TableSource& source, const TextEncoding& output) {
    throw UsageError(PlaceAfter(EncodeCodePage950Replacing(validPart), source, output) +
                     ": not valid " + encoding.name + WhyTaken(encoding));
}

DecodedTable FromUtf16(std::u16string_view text, TableEncoding encoding, const TableSource& source,
                       const TextEncoding& output) {
    EncodeCodePage950Result encoded = EncodeCodePage950(text);
    if (!encoded.unrepresentable) {
        return {std::move(encoded.bytes), std::move(encoding)};
    }
    const char32_t character = *encoded.unrepresentable;
    std::u16string units;
    AppendCodePoint(units, character);
    // Everything before the first such character is representable.
    const std::u16string_view before = text.substr(0, text.find(units));
    throw UsageError(PlaceAfter(EncodeCodePage950Replacing(before), source, output) + ": " +
                     CodePointName(character) + " cannot be represented in code page 950 (Big5)");
}

DecodedTable FromCodePage950(std::string_view bytes, TableEncoding encoding,
                             const TableSource& source, const TextEncoding& output) {
    std::u16string validPart;
    if (!DecodeCharacterSet(kCodePage950Set, bytes, validPart)) {
        RefuseInvalid(validPart, encoding, source, output);
    }
    return {Text(bytes), std::move(encoding)};
}

DecodedTable FromUtf16Bytes(std::string_view bytes, bool bigEndian, TableEncoding encoding,
                            const TableSource& source, const TextEncoding& output) {
    std::u16string text;
    if (!DecodeStrictUtf16(bytes, bigEndian, text)) {
        RefuseInvalid(text, encoding, source, output);
    }
    return FromUtf16(text, std::move(encoding), source, output);
}

DecodedTable FromNamed(std::string_view bytes, const TextEncoding& named, const TableSource& source,
                       const TextEncoding& output) {
    TableEncoding encoding{named.Name(), TableEncodingReason::Named};
    if (named.TakesBytes()) {
        return FromCodePage950(bytes, std::move(encoding), source, output);
    }
    if (const std::optional<bool> bigEndian = Utf16BigEndian(named.Name())) {
        return FromUtf16Bytes(bytes, *bigEndian, std::move(encoding), source, output);
    }
    std::u16string text;
    if (!DecodeCharacterSet(named.Name().c_str(), bytes, text)) {
        RefuseInvalid(text, encoding, source, output);
    }
    return FromUtf16(text, std::move(encoding), source, output);
}

} // namespace

char TableDelimiter(TableFormat format) {
    return format == TableFormat::Tsv ? '\t' : ',';
}

bool DecodeStrictUtf8(std::string_view bytes, std::u16string& text) {
    text.clear();
    text.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            text += static_cast<char16_t>(lead);
            ++i;
            continue;
        }
        const std::optional<Utf8Start> start = StartOfSequence(lead);
        if (!start || bytes.size() - i < start->length) {
            return false;
        }
        char32_t character = start->bits;
        for (std::size_t k = 1; k < start->length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            character = (character << 6) | static_cast<char32_t>(next & 0x3F);
        }
        if (character < start->least || character > 0x10FFFF ||
            (character >= 0xD800 && character <= 0xDFFF)) {
            return false;
        }
        AppendCodePoint(text, character);
        i += start->length;
    }
    return true;
}

bool DecodeStrictUtf16(std::string_view bytes, bool bigEndian, std::u16string& text) {
    text.clear();
    text.reserve(bytes.size() / 2);
    const auto unitAt = [&](std::size_t i) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    };
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        const char16_t unit = unitAt(i);
        if (IsTrailSurrogate(unit)) {
            return false;
        }
        if (IsLeadSurrogate(unit)) {
            if (i + 3 >= bytes.size() || !IsTrailSurrogate(unitAt(i + 2))) {
                return false;
            }
            text += unit;
            i += 2;
            text += unitAt(i);
            continue;
        }
        text += unit;
    }
    return i == bytes.size();
}

DecodedTable DecodeTableBytes(std::string_view bytes, const TableSource& source,
                              const TextEncoding& output) {
    if (bytes.starts_with(kUtf8Mark)) {
        std::u16string text;
        const TableEncoding encoding{"UTF-8", TableEncodingReason::ByteOrderMark};
        if (!DecodeStrictUtf8(bytes.substr(kUtf8Mark.size()), text)) {
            RefuseInvalid(text, encoding, source, output);
        }
        return FromUtf16(text, encoding, source, output);
    }
    if (bytes.starts_with(kUtf16LeMark) || bytes.starts_with(kUtf16BeMark)) {
        const bool bigEndian = bytes.starts_with(kUtf16BeMark);
        return FromUtf16Bytes(
            bytes.substr(2), bigEndian,
            {bigEndian ? "UTF-16BE" : "UTF-16LE", TableEncodingReason::ByteOrderMark}, source,
            output);
    }
    if (source.named) {
        return FromNamed(bytes, *source.named, source, output);
    }
    std::u16string text;
    if (DecodeStrictUtf8(bytes, text)) {
        return FromUtf16(text, {"UTF-8", TableEncodingReason::ValidUtf8}, source, output);
    }
    return FromCodePage950(bytes, {kCodePage950, TableEncodingReason::NotUtf8}, source, output);
}

} // namespace httpsms::cli
