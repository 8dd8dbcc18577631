#include "cli/WindowsCodePages.h"
#include "sending/AsciiCase.h"

namespace httpsms::cli {

UINT CodePageOfEncoding(std::string_view name) {
    const std::string lower = ToLowerAscii(name);
    // Arguments are UTF-16 already; with UTF-16 files they are taken
    // whole, as UTF-8.
    if (lower == "utf-8" || lower == "utf8" || lower.starts_with("utf-16") ||
        lower.starts_with("utf16")) {
        return CP_UTF8;
    }
    if (lower == "big5" || lower == "ms950") {
        return 950;
    }
    std::string_view digits = lower;
    for (std::string_view prefix : {"windows-", "cp"}) {
        if (digits.starts_with(prefix)) {
            digits.remove_prefix(prefix.size());
            break;
        }
    }
    if (!digits.empty() && digits.size() <= 5 &&
        digits.find_first_not_of("0123456789") == std::string_view::npos) {
        const auto number = static_cast<UINT>(std::stoul(std::string(digits)));
        if (IsValidCodePage(number)) {
            return number;
        }
    }
    return GetACP();
}

std::optional<std::string> ToCodePage(UINT codePage, std::wstring_view text, char32_t& missing) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool pair = text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() &&
                          text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
        const std::wstring_view one = text.substr(i, pair ? 2 : 1);
        const bool unicode = codePage == CP_UTF8;
        BOOL defaulted = FALSE;
        char out[8] = {};
        // For UTF-8, Windows demands a null pointer for the default-character flag. Elsewhere,
        // WC_NO_BEST_FIT_CHARS makes a look-alike count as missing.
        const int length = WideCharToMultiByte(codePage, unicode ? 0 : WC_NO_BEST_FIT_CHARS,
                                               one.data(), static_cast<int>(one.size()), out,
                                               sizeof out, nullptr, unicode ? nullptr : &defaulted);
        if (length <= 0 || defaulted || (!unicode && pair)) {
            // The halves D83D DE00 give 0x10000 + 0xF400 + 0x200, which is U+1F600.
            missing = pair ? 0x10000 + ((static_cast<char32_t>(one[0]) - 0xD800) << 10) +
                                 (static_cast<char32_t>(one[1]) - 0xDC00)
                           : static_cast<char32_t>(one[0]);
            return std::nullopt;
        }
        bytes.append(out, static_cast<std::size_t>(length));
        i += one.size() - 1;
    }
    return bytes;
}

std::wstring FromCodePage(UINT codePage, std::string_view bytes) {
    // MultiByteToWideChar treats a length of zero as an error.
    if (bytes.empty()) {
        return {};
    }
    const int length =
        MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    // A failed conversion has length 0 and yields an empty string.
    std::wstring text(static_cast<std::size_t>(std::max(length, 0)), L'\0');
    MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(),
                        length);
    return text;
}

} // namespace httpsms::cli
