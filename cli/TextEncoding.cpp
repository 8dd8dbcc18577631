#include "cli/TextEncoding.h"

#include "cli/UsageError.h"
#include "sending/CodePage.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <langinfo.h>
#include <memory>
#include <unicode/ucnv.h>
#include <unicode/utf16.h>

namespace httpsms::cli {
namespace {

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter OpenConverter(const std::string& name) {
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(name.c_str(), &status));
    if (U_FAILURE(status) || !converter) {
        throw UsageError("unknown encoding \"" + name + "\" (try utf-8 or big5)");
    }
    return converter;
}

bool NamesCodePage950(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(), [](char byte) {
        const auto value = static_cast<unsigned char>(byte);
        return value >= 'A' && value <= 'Z' ? static_cast<char>(value + 32) : byte;
    });
    return name == "big5" || name == "cp950" || name == "windows-950" || name == "ms950";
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
        if (unit == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            continue;
        }
        if (unit == u'\r' || unit == u'\n') {
            ++line;
            column = 1;
        } else if (!U16_IS_TRAIL(unit)) {
            ++column;
        }
    }
    std::string position = multiLine ? ", line " + std::to_string(line) + "," : ",";
    return position + " column " + std::to_string(column);
}

struct Decoded {
    std::u16string text;
    bool valid = true; // when false, `text` is the valid part before the fault
};

Decoded Decode(UConverter* converter, std::string_view bytes) {
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    Decoded decoded;
    decoded.text.resize(bytes.size() * 2 + 4);
    UChar* target = decoded.text.data();
    const char* source = bytes.data();
    ucnv_toUnicode(converter, &target, target + decoded.text.size(), &source,
                   bytes.data() + bytes.size(), nullptr, true, &status);
    decoded.text.resize(static_cast<std::size_t>(target - decoded.text.data()));
    decoded.valid = U_SUCCESS(status);
    return decoded;
}

} // namespace

TextEncoding::TextEncoding(std::string name)
    : m_name(std::move(name)), m_takesBytes(NamesCodePage950(m_name)) {
    if (!m_takesBytes) {
        OpenConverter(m_name);
    }
}

// The C locale's ASCII is read as UTF-8, its superset: cron and other bare
// environments run in it, and refusing every non-ASCII byte there would make
// the same message file work from a shell and fail from a job.
std::string TextEncoding::LocaleCodeset() {
    const char* codeset = nl_langinfo(CODESET);
    if (codeset == nullptr || *codeset == '\0' || std::string_view(codeset) == "ANSI_X3.4-1968") {
        return "UTF-8";
    }
    return codeset;
}

Text TextEncoding::ToCodePage950(std::string_view bytes, const TextPlace& place) const {
    if (m_takesBytes) {
        return Text(bytes);
    }
    const Converter converter = OpenConverter(m_name);
    Decoded decoded = Decode(converter.get(), bytes);
    if (!decoded.valid) {
        std::string where =
            place.secret ? "" : PositionOf(decoded.text, decoded.text.size(), place.multiLine);
        throw UsageError(place.name + where + ": not valid " + m_name +
                         " (--encoding names the encoding of arguments and files)");
    }
    std::u16string_view text = decoded.text;
    if (text.starts_with(u'\uFEFF')) {
        text.remove_prefix(1);
    }
    Cp950Encoding encoded = EncodeCodePage950(text);
    if (!encoded.unrepresentable) {
        return std::move(encoded.bytes);
    }
    if (place.secret) {
        throw UsageError(place.name +
                         " holds a character that code page 950 (Big5) cannot represent");
    }
    const char32_t character = *encoded.unrepresentable;
    std::u16string unit;
    if (character > 0xFFFF) {
        unit = {U16_LEAD(character), U16_TRAIL(character)};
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
    const Converter converter = OpenConverter(m_takesBytes ? "windows-950" : m_name);
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setSubstChars(converter.get(), "?", 1, &status);
    std::string out(text.size() * 3 + 4, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        status = U_ZERO_ERROR;
        const int32_t length =
            ucnv_fromUChars(converter.get(), out.data(), static_cast<int32_t>(out.size()),
                            text.data(), static_cast<int32_t>(text.size()), &status);
        out.resize(static_cast<std::size_t>(length));
        if (status != U_BUFFER_OVERFLOW_ERROR) {
            break;
        }
    }
    return out;
}

} // namespace httpsms::cli
