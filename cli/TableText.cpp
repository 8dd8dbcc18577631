#include "cli/TableText.h"

#include "cli/ByteOrderMark.h"
#include "cli/DelimitedText.h"
#include "cli/UsageError.h"
#include "sending/CodePage.h"

namespace httpsms::cli {
namespace {

constexpr const char* kCodePage950 = "code page 950 (Big5)";
// The converter's name for the exact Windows table, on both platforms.
constexpr const char* kCodePage950Set = "windows-950";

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
    const Unrepresentable found = FindUnrepresentable(text, *encoded.unrepresentable);
    // Everything before the first such character is representable.
    const std::u16string_view before = text.substr(0, found.index);
    throw UsageError(PlaceAfter(EncodeCodePage950Replacing(before), source, output) + ": " +
                     found.words);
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
    if (!DecodeUtf16(bytes, bigEndian, text)) {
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
    if (named.Utf16Order() != TextEncoding::Utf16::None) {
        const bool bigEndian = named.Utf16Order() == TextEncoding::Utf16::BigEndian;
        return FromUtf16Bytes(bytes, bigEndian, std::move(encoding), source, output);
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

DecodedTable DecodeTableBytes(std::string_view bytes, const TableSource& source,
                              const TextEncoding& output) {
    const Mark mark = MarkAt(bytes);
    const std::string_view marked = bytes.substr(LengthOf(mark));
    if (mark == Mark::Utf8) {
        std::u16string text;
        const TableEncoding encoding{"UTF-8", TableEncodingReason::ByteOrderMark};
        if (!DecodeUtf8(marked, text)) {
            RefuseInvalid(text, encoding, source, output);
        }
        return FromUtf16(text, encoding, source, output);
    }
    if (mark == Mark::Utf16Le || mark == Mark::Utf16Be) {
        const bool bigEndian = mark == Mark::Utf16Be;
        return FromUtf16Bytes(
            marked, bigEndian,
            {bigEndian ? "UTF-16BE" : "UTF-16LE", TableEncodingReason::ByteOrderMark}, source,
            output);
    }
    if (source.named) {
        return FromNamed(bytes, *source.named, source, output);
    }
    std::u16string text;
    if (DecodeUtf8(bytes, text)) {
        return FromUtf16(text, {"UTF-8", TableEncodingReason::ValidUtf8}, source, output);
    }
    return FromCodePage950(bytes, {kCodePage950, TableEncodingReason::NotUtf8}, source, output);
}

} // namespace httpsms::cli
