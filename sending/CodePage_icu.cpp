#include "sending/CodePage.h"
#include "sending/CodePageConverter.h"
#include "sending/Failure.h"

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

namespace converter {

EncodeCodePage950Result EncodeCp950(std::u16string_view text) {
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

Text EncodeCp950Replacing(std::u16string_view text) {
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

std::u16string DecodeCp950(std::string_view bytes) {
    std::u16string text;
    if (!Decode(ThreadConverter(), bytes, ReplaceInvalidBytes, text)) {
        throw Failure::Input("Cannot convert text from code page 950");
    }
    return text;
}

bool DecodeCp950Strictly(std::string_view bytes, std::u16string& text) {
    return Decode(ThreadConverter(), bytes, UCNV_TO_U_CALLBACK_STOP, text);
}

bool EqualFoldingCase(std::u16string_view left, std::u16string_view right) {
    UErrorCode status = U_ZERO_ERROR;
    const int32_t order = u_strCaseCompare(
        reinterpret_cast<const UChar*>(left.data()), static_cast<int32_t>(left.size()),
        reinterpret_cast<const UChar*>(right.data()), static_cast<int32_t>(right.size()),
        U_FOLD_CASE_DEFAULT, &status);
    return U_SUCCESS(status) && order == 0;
}

} // namespace converter

bool IsKnownCharacterSet(const char* name) {
    return OpenConverter(name) != nullptr;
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

} // namespace httpsms
