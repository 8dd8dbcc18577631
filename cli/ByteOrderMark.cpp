#include "cli/ByteOrderMark.h"

#include "cli/Utf16Units.h"

#include <array>

namespace httpsms::cli {
namespace {

struct KnownMark {
    Mark mark;
    std::string_view bytes;
};

constexpr std::array<KnownMark, 3> kMarks = {{
    {Mark::Utf8, "\xEF\xBB\xBF"},
    {Mark::Utf16Le, "\xFF\xFE"},
    {Mark::Utf16Be, "\xFE\xFF"},
}};

// The length of the UTF-8 sequence `lead` begins and the least value it
// may hold; 0 for a byte no sequence begins with.
std::size_t SequenceLength(unsigned char lead, char32_t& least) {
    if (lead >= 0xC2 && lead <= 0xDF) {
        least = 0x80;
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        least = 0x800;
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        least = 0x10000;
        return 4;
    }
    return 0;
}

// The length of the valid sequence beyond ASCII that starts at `at`, its
// value in `character`; 0 where none does.
std::size_t ReadSequence(std::string_view bytes, std::size_t at, char32_t& character) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    char32_t least = 0;
    const std::size_t length = SequenceLength(lead, least);
    if (length == 0 || bytes.size() - at < length) {
        return 0;
    }
    character = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto trail = static_cast<unsigned char>(bytes[at + k]);
        if ((trail & 0xC0) != 0x80) {
            return 0;
        }
        character = (character << 6) | (trail & 0x3F);
    }
    if (character < least || character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF)) {
        return 0;
    }
    return length;
}

} // namespace

Mark MarkAt(std::string_view start) {
    bool couldGrow = false;
    for (const KnownMark& known : kMarks) {
        if (start.starts_with(known.bytes)) {
            return known.mark;
        }
        if (known.bytes.starts_with(start)) {
            couldGrow = true;
        }
    }
    return couldGrow ? Mark::Incomplete : Mark::None;
}

std::size_t LengthOf(Mark mark) {
    for (const KnownMark& known : kMarks) {
        if (known.mark == mark) {
            return known.bytes.size();
        }
    }
    return 0;
}

bool DecodeUtf16(std::string_view bytes, bool bigEndian, std::u16string& text) {
    text.clear();
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        const auto unit =
            static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
        const bool pairedTrail =
            IsTrailSurrogate(unit) && !text.empty() && IsLeadSurrogate(text.back());
        if (IsTrailSurrogate(unit) && !pairedTrail) {
            return false;
        }
        if (!IsTrailSurrogate(unit) && !text.empty() && IsLeadSurrogate(text.back())) {
            text.pop_back();
            return false;
        }
        text += unit;
    }
    if (!text.empty() && IsLeadSurrogate(text.back())) {
        text.pop_back();
        return false;
    }
    return bytes.size() % 2 == 0;
}

std::string EncodeUtf16(std::u16string_view text, bool bigEndian) {
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (const char16_t unit : text) {
        const auto high = static_cast<char>(unit >> 8);
        const auto low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

bool DecodeUtf8(std::string_view bytes, std::u16string& text) {
    text.clear();
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            text += static_cast<char16_t>(lead);
            ++i;
            continue;
        }
        char32_t character = 0;
        const std::size_t length = ReadSequence(bytes, i, character);
        if (length == 0) {
            return false;
        }
        AppendCodePoint(text, character);
        i += length;
    }
    return true;
}

bool LooksLikeUtf8(std::string_view bytes) {
    bool beyondAscii = false;
    for (std::size_t i = 0; i < bytes.size();) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        beyondAscii = true;
        char32_t character = 0;
        const std::size_t length = ReadSequence(bytes, i, character);
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return beyondAscii;
}

} // namespace httpsms::cli
