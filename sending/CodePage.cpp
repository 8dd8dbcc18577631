#include "sending/CodePage.h"

#include "sending/AsciiCase.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ustring.h>

namespace httpsms {
namespace {

constexpr const char* kConverterName = "windows-950";

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using ConverterHandle = std::unique_ptr<UConverter, ConverterCloser>;

// nullptr when ICU knows no set of that name.
ConverterHandle OpenConverter(const char* name) {
    UErrorCode status = U_ZERO_ERROR;
    ConverterHandle converter(ucnv_open(name, &status));
    if (U_FAILURE(status)) {
        converter.reset();
    }
    return converter;
}

// One converter per thread: opening one per call costs more than the
// conversion of a short text, and a converter must not be shared between
// threads.
UConverter* ThreadConverter() {
    thread_local ConverterHandle converter;
    if (!converter) {
        converter = OpenConverter(kConverterName);
        if (!converter) {
            throw Failure::Input("Code page 950 is not available");
        }
    }
    return converter.get();
}

bool IsAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
}

bool IsAscii(std::u16string_view text) {
    return std::all_of(text.begin(), text.end(), [](char16_t unit) { return unit < 0x80; });
}

// Settles equality while both texts are ASCII, without ICU: a byte below
// 0x80 is always a character of its own in code page 950 (trail bytes in that
// range only follow a lead byte from 0x81 up), and ASCII letters fold to ASCII
// letters one to one. nullopt once a byte from 0x80 up is reached, where
// folding may change lengths.
std::optional<bool> CompareAsciiPrefix(std::string_view left, std::string_view right) {
    const std::size_t common = std::min(left.size(), right.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (((static_cast<unsigned char>(left[i]) | static_cast<unsigned char>(right[i])) & 0x80) !=
            0) {
            return std::nullopt;
        }
        if (LowerAsciiByte(static_cast<unsigned char>(left[i])) !=
            LowerAsciiByte(static_cast<unsigned char>(right[i]))) {
            return false;
        }
    }
    if (left.size() == right.size()) {
        return true;
    }
    if (IsAscii(left.substr(common)) && IsAscii(right.substr(common))) {
        return false;
    }
    return std::nullopt;
}

// Every invalid byte sequence becomes U+FFFD, whatever the table's own
// substitution character (ICU may write U+001A for a single unassigned byte,
// which would show as nothing at all).
void ReplaceInvalidBytes(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                         UConverterCallbackReason reason, UErrorCode* status) {
    if (reason > UCNV_IRREGULAR) {
        return;
    }
    static const UChar kReplacement = 0xFFFD;
    *status = U_ZERO_ERROR;
    ucnv_cbToUWriteUChars(args, &kReplacement, 1, 0, status);
}

// Decodes into `text` with `callback` for invalid bytes; false when the
// conversion reported an error (with the stop callback: the bytes are not
// valid in the converter's set).
bool Decode(UConverter* converter, std::string_view bytes, UConverterToUCallback callback,
            std::u16string& text) {
    ucnv_resetToUnicode(converter);
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setToUCallBack(converter, callback, nullptr, nullptr, nullptr, &status);
    // Code page 950 gives at most one UTF-16 unit per byte, as do the
    // locales' sets; the spare room only guards against a table that one day
    // maps beyond the BMP.
    text.resize(2 * bytes.size());
    const char* source = bytes.data();
    UChar* begin = reinterpret_cast<UChar*>(text.data());
    UChar* target = begin;
    ucnv_toUnicode(converter, &target, begin + text.size(), &source, source + bytes.size(), nullptr,
                   true, &status);
    text.resize(static_cast<std::size_t>(target - begin));
    return U_SUCCESS(status);
}

// Encodes into `bytes` with `callback` for characters the table lacks;
// returns ICU's status.
UErrorCode Encode(UConverter* converter, std::u16string_view text, UConverterFromUCallback callback,
                  Text& bytes) {
    ucnv_resetFromUnicode(converter);
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setFromUCallBack(converter, callback, nullptr, nullptr, nullptr, &status);
    const auto length = static_cast<int32_t>(text.size());
    bytes.assign(static_cast<std::size_t>(
                     UCNV_GET_MAX_BYTES_FOR_STRING(length, ucnv_getMaxCharSize(converter))),
                 '\0');
    const UChar* source = reinterpret_cast<const UChar*>(text.data());
    char* target = bytes.data();
    ucnv_fromUnicode(converter, &target, target + bytes.size(), &source, source + text.size(),
                     nullptr, true, &status);
    bytes.resize(static_cast<std::size_t>(target - bytes.data()));
    return status;
}

Text AsciiBytes(std::u16string_view text) {
    Text bytes(text.size(), '\0');
    std::transform(text.begin(), text.end(), bytes.begin(),
                   [](char16_t unit) { return static_cast<char>(unit); });
    return bytes;
}

char32_t FirstInvalidCharacter(UConverter* converter) {
    UChar units[4] = {};
    int8_t length = 4;
    UErrorCode status = U_ZERO_ERROR;
    ucnv_getInvalidUChars(converter, units, &length, &status);
    if (U_FAILURE(status) || length <= 0) {
        return U'\xFFFD';
    }
    if (length >= 2 && U16_IS_LEAD(units[0]) && U16_IS_TRAIL(units[1])) {
        return static_cast<char32_t>(U16_GET_SUPPLEMENTARY(units[0], units[1]));
    }
    return units[0];
}

} // namespace

EncodeCodePage950Result EncodeCodePage950(std::u16string_view text) {
    if (IsAscii(text)) {
        return {AsciiBytes(text), std::nullopt};
    }
    UConverter* converter = ThreadConverter();
    Text bytes;
    const UErrorCode status = Encode(converter, text, UCNV_FROM_U_CALLBACK_STOP, bytes);
    if (status == U_INVALID_CHAR_FOUND || status == U_ILLEGAL_CHAR_FOUND ||
        status == U_TRUNCATED_CHAR_FOUND) {
        return {Text(), FirstInvalidCharacter(converter)};
    }
    if (U_FAILURE(status)) {
        throw Failure::Input("Cannot convert text to code page 950");
    }
    return {std::move(bytes), std::nullopt};
}

Text EncodeCodePage950Replacing(std::u16string_view text) {
    if (IsAscii(text)) {
        return AsciiBytes(text);
    }
    UConverter* converter = ThreadConverter();
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setSubstChars(converter, "?", 1, &status);
    Text bytes;
    if (U_FAILURE(status) ||
        U_FAILURE(Encode(converter, text, UCNV_FROM_U_CALLBACK_SUBSTITUTE, bytes))) {
        throw Failure::Input("Cannot convert text to code page 950");
    }
    return bytes;
}

std::u16string DecodeCodePage950(std::string_view bytes) {
    if (IsAscii(bytes)) {
        return std::u16string(bytes.begin(), bytes.end());
    }
    std::u16string text;
    if (!Decode(ThreadConverter(), bytes, ReplaceInvalidBytes, text)) {
        throw Failure::Input("Cannot convert text from code page 950");
    }
    return text;
}

bool IsKnownCharacterSet(const char* name) {
    return OpenConverter(name) != nullptr;
}

std::optional<std::u16string> DecodeCharacterSet(const char* name, std::string_view bytes) {
    std::u16string text;
    if (!DecodeCharacterSet(name, bytes, text)) {
        return std::nullopt;
    }
    return text;
}

bool DecodeCharacterSet(const char* name, std::string_view bytes, std::u16string& text) {
    text.clear();
    const ConverterHandle converter = OpenConverter(name);
    return converter && Decode(converter.get(), bytes, UCNV_TO_U_CALLBACK_STOP, text);
}

std::string EncodeCharacterSetReplacing(const char* name, std::u16string_view text) {
    const ConverterHandle converter = OpenConverter(name);
    if (!converter) {
        throw Failure::Input("Unknown character set " + std::string(name));
    }
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setSubstChars(converter.get(), "?", 1, &status);
    Text bytes;
    if (U_FAILURE(status) ||
        U_FAILURE(Encode(converter.get(), text, UCNV_FROM_U_CALLBACK_SUBSTITUTE, bytes))) {
        throw Failure::Input("Cannot convert text to " + std::string(name));
    }
    return bytes;
}

bool EqualsIgnoringUnicodeCase(std::string_view left, std::string_view right) {
    if (const auto verdict = CompareAsciiPrefix(left, right)) {
        return *verdict;
    }
    // No character of code page 950 folds to ASCII, so an ASCII text never
    // equals one that holds any other character (or an invalid byte).
    if (IsAscii(left) != IsAscii(right)) {
        return false;
    }
    // Invalid bytes would all decode to U+FFFD and so compare equal to each
    // other; texts holding any are compared byte by byte instead.
    thread_local std::u16string leftText;
    thread_local std::u16string rightText;
    UConverter* converter = ThreadConverter();
    if (!Decode(converter, left, UCNV_TO_U_CALLBACK_STOP, leftText) ||
        !Decode(converter, right, UCNV_TO_U_CALLBACK_STOP, rightText)) {
        return EqualsIgnoringAsciiCase(left, right);
    }
    UErrorCode status = U_ZERO_ERROR;
    const int32_t order = u_strCaseCompare(
        reinterpret_cast<const UChar*>(leftText.data()), static_cast<int32_t>(leftText.size()),
        reinterpret_cast<const UChar*>(rightText.data()), static_cast<int32_t>(rightText.size()),
        U_FOLD_CASE_DEFAULT, &status);
    return U_SUCCESS(status) && order == 0;
}

} // namespace httpsms
