#include "sending/AsciiCase.h"
#include "sending/CodePage.h"
#include "sending/CodePageConverter.h"
#include "sending/Failure.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <utility>
#include <windows.h>

namespace httpsms {
namespace {

constexpr UINT kCodePage950 = 950;

const wchar_t* Wide(std::u16string_view text) {
    return reinterpret_cast<const wchar_t*>(text.data());
}

// The units of `bytes` in `codePage`; false when a byte sequence is not
// valid there (with MB_ERR_INVALID_CHARS) or the conversion fails.
bool ToUtf16(UINT codePage, DWORD flags, std::string_view bytes, std::u16string& text) {
    text.clear();
    if (bytes.empty()) {
        return true;
    }
    const int length = MultiByteToWideChar(codePage, flags, bytes.data(),
                                           static_cast<int>(bytes.size()), nullptr, 0);
    if (length <= 0) {
        return false;
    }
    text.resize(static_cast<std::size_t>(length));
    return MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()),
                               reinterpret_cast<wchar_t*>(text.data()), length) == length;
}

bool IsSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDFFF;
}

std::u16string WithoutSupplementary(std::u16string_view text) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!IsSurrogate(text[i])) {
            out += text[i];
            continue;
        }
        out += u'?';
        if (text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            ++i;
        }
    }
    return out;
}

// Into `codePage`; `usedDefault` tells whether a character was missing
// there (code pages other than UTF-8 and UTF-7 report it).
bool FromUtf16(UINT codePage, std::u16string_view text, const char* replacement, std::string& bytes,
               bool* usedDefault) {
    bytes.clear();
    if (text.empty()) {
        return true;
    }
    const bool unicode = codePage == CP_UTF8 || codePage == CP_UTF7;
    // The system writes a replacement for each half of a pair; no code page
    // but Unicode's holds a character beyond the BMP, so each is one "?".
    std::u16string narrowed;
    if (!unicode && std::any_of(text.begin(), text.end(), IsSurrogate)) {
        narrowed = WithoutSupplementary(text);
        text = narrowed;
    }
    const DWORD flags = unicode ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL defaulted = FALSE;
    BOOL* defaultedOut = unicode ? nullptr : &defaulted;
    const char* defaultChar = unicode ? nullptr : replacement;
    const int length =
        WideCharToMultiByte(codePage, flags, Wide(text), static_cast<int>(text.size()), nullptr, 0,
                            defaultChar, defaultedOut);
    if (length <= 0) {
        return false;
    }
    bytes.resize(static_cast<std::size_t>(length));
    defaulted = FALSE;
    if (WideCharToMultiByte(codePage, flags, Wide(text), static_cast<int>(text.size()),
                            bytes.data(), length, defaultChar, defaultedOut) != length) {
        return false;
    }
    if (usedDefault != nullptr) {
        *usedDefault = defaulted != FALSE;
    }
    return true;
}

char32_t CodePointAt(std::u16string_view text, std::size_t i) {
    const char16_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
        return 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
               (static_cast<char32_t>(text[i + 1]) - 0xDC00);
    }
    return unit;
}

// The first character the code page lacks: the system does not say which
// one it replaced. Code page 950 holds no character beyond the BMP, and a
// lone surrogate is no character at all.
char32_t FirstUnrepresentable(std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t character = CodePointAt(text, i);
        if (IsSurrogate(text[i])) {
            return character;
        }
        std::string bytes;
        bool defaulted = false;
        if (!FromUtf16(kCodePage950, text.substr(i, 1), "?", bytes, &defaulted) || defaulted) {
            return character;
        }
    }
    return U'\xFFFD';
}

// Code page names as the command line and locales give them: "utf-8",
// "windows-1252", "cp950", "big5" or a bare number.
std::optional<UINT> CodePageNamed(const char* name) {
    const Text lower = ToLowerAscii(name);
    if (lower == "utf-8" || lower == "utf8") {
        return CP_UTF8;
    }
    if (lower == "big5" || lower == "ms950") {
        return kCodePage950;
    }
    if (lower == "us-ascii" || lower == "ascii" || lower == "ansi_x3.4-1968") {
        return 20127;
    }
    // ISO-8859-1 to -9, -13 and -15: code pages 28591 and on.
    if (lower.starts_with("iso-8859-") || lower.starts_with("iso8859-")) {
        const std::string_view part = std::string_view(lower).substr(lower.rfind('-') + 1);
        for (const auto& [suffix, number] :
             std::initializer_list<std::pair<std::string_view, UINT>>{{"1", 28591},
                                                                      {"2", 28592},
                                                                      {"3", 28593},
                                                                      {"4", 28594},
                                                                      {"5", 28595},
                                                                      {"6", 28596},
                                                                      {"7", 28597},
                                                                      {"8", 28598},
                                                                      {"9", 28599},
                                                                      {"13", 28603},
                                                                      {"15", 28605}}) {
            if (part == suffix) {
                return number;
            }
        }
        return std::nullopt;
    }
    std::string_view digits = lower;
    for (std::string_view prefix : {"windows-", "cp", "ibm"}) {
        if (digits.starts_with(prefix)) {
            digits.remove_prefix(prefix.size());
            break;
        }
    }
    if (digits.empty() || digits.size() > 5 ||
        digits.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    const UINT number = static_cast<UINT>(std::stoul(std::string(digits)));
    CPINFO info{};
    if (!IsValidCodePage(number) || !GetCPInfo(number, &info)) {
        return std::nullopt;
    }
    return number;
}

} // namespace

namespace converter {

EncodeCodePage950Result EncodeCp950(std::u16string_view text) {
    Text bytes;
    bool defaulted = false;
    if (!FromUtf16(kCodePage950, text, "?", bytes, &defaulted)) {
        throw Failure::Input("Cannot convert text to code page 950");
    }
    if (defaulted || std::any_of(text.begin(), text.end(), IsSurrogate)) {
        return {Text(), FirstUnrepresentable(text)};
    }
    return {std::move(bytes), std::nullopt};
}

Text EncodeCp950Replacing(std::u16string_view text) {
    Text bytes;
    if (!FromUtf16(kCodePage950, text, "?", bytes, nullptr)) {
        throw Failure::Input("Cannot convert text to code page 950");
    }
    return bytes;
}

// Byte by byte as ICU walks it on Linux: a lead byte with a trail byte in
// range is one character, or one U+FFFD when the pair is unassigned; a lead
// byte without one is a U+FFFD of its own and the next byte starts afresh.
// The system's own replacement would differ from the Linux side's.
std::u16string DecodeCp950(std::string_view bytes) {
    std::u16string text;
    std::u16string one;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        std::size_t length = 1;
        if (byte >= 0x81 && byte <= 0xFE && i + 1 < bytes.size()) {
            const auto trail = static_cast<unsigned char>(bytes[i + 1]);
            if ((trail >= 0x40 && trail <= 0x7E) || (trail >= 0xA1 && trail <= 0xFE)) {
                length = 2;
            }
        }
        if (ToUtf16(kCodePage950, MB_ERR_INVALID_CHARS, bytes.substr(i, length), one) &&
            !one.empty()) {
            text += one;
        } else {
            text += u'\xFFFD';
        }
        i += length;
    }
    return text;
}

bool DecodeCp950Strictly(std::string_view bytes, std::u16string& text) {
    return ToUtf16(kCodePage950, MB_ERR_INVALID_CHARS, bytes, text);
}

bool EqualFoldingCase(std::u16string_view left, std::u16string_view right) {
    return CompareStringOrdinal(Wide(left), static_cast<int>(left.size()), Wide(right),
                                static_cast<int>(right.size()), TRUE) == CSTR_EQUAL;
}

} // namespace converter

bool IsKnownCharacterSet(const char* name) {
    return CodePageNamed(name).has_value();
}

bool DecodeCharacterSet(const char* name, std::string_view bytes, std::u16string& text) {
    text.clear();
    const std::optional<UINT> codePage = CodePageNamed(name);
    if (!codePage) {
        return false;
    }
    if (ToUtf16(*codePage, MB_ERR_INVALID_CHARS, bytes, text)) {
        return true;
    }
    // The valid part before the first fault, for a message that says where:
    // the system's code pages are stateless, so each character decodes on
    // its own.
    CPINFO info{};
    const std::size_t longest =
        *codePage == CP_UTF8 ? 4 : (GetCPInfo(*codePage, &info) ? info.MaxCharSize : 2);
    std::u16string one;
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t length = 1;
        while (length <= longest && i + length <= bytes.size() &&
               !ToUtf16(*codePage, MB_ERR_INVALID_CHARS, bytes.substr(i, length), one)) {
            ++length;
        }
        if (length > longest || i + length > bytes.size()) {
            return false;
        }
        text += one;
        i += length;
    }
    return false;
}

std::string EncodeCharacterSetReplacing(const char* name, std::u16string_view text) {
    const std::optional<UINT> codePage = CodePageNamed(name);
    if (!codePage) {
        throw Failure::Input("Unknown character set " + std::string(name));
    }
    std::string bytes;
    if (!FromUtf16(*codePage, text, "?", bytes, nullptr)) {
        throw Failure::Input("Cannot convert text to " + std::string(name));
    }
    return bytes;
}

} // namespace httpsms
