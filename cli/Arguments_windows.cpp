#include "cli/Arguments.h"
#include "cli/SystemEncoding.h"
#include "cli/TextEncoding.h"
#include "cli/UsageError.h"
#include "cli/WindowsCodePages.h"

#include <cstdio>
#include <cstdlib>
#include <shellapi.h>

namespace httpsms::cli {
namespace {

UINT g_argumentCodePage = CP_ACP;

// The value of --encoding, looked for before the options are parsed, since
// it says how every other argument is to be read.
std::wstring EncodingNamed(int count, wchar_t** arguments) {
    // Starts at 1 to pass over the program's name. The first --encoding wins, and nothing after
    // "--" is considered.
    for (int i = 1; i < count; ++i) {
        const std::wstring_view argument = arguments[i];
        if (argument == L"--") {
            break;
        }
        if (argument == L"--encoding" && i + 1 < count) {
            return arguments[i + 1];
        }
        if (argument.starts_with(L"--encoding=")) {
            // 11 is the length of "--encoding=".
            return std::wstring(argument.substr(11));
        }
    }
    return {};
}

std::string AsciiOf(const std::wstring& text) {
    std::string ascii;
    for (const wchar_t unit : text) {
        // Each UTF-16 unit outside ASCII becomes one '?', so a character held as a surrogate pair
        // gives two.
        ascii += unit < 0x80 ? static_cast<char>(unit) : '?';
    }
    return ascii;
}

} // namespace

std::vector<std::string> CommandArguments(int argc, char** argv) {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr) {
        // If Windows cannot split the command line, argv is used unconverted and the code page
        // stays as it was.
        return std::vector<std::string>(argv, argv + argc);
    }
    const std::wstring encoding = EncodingNamed(count, arguments);
    g_argumentCodePage = encoding.empty() ? GetACP() : CodePageOfEncoding(AsciiOf(encoding));
    std::vector<std::string> converted;
    for (int i = 0; i < count; ++i) {
        char32_t missing = 0;
        std::optional<std::string> bytes = ToCodePage(g_argumentCodePage, arguments[i], missing);
        if (!bytes) {
            // The array is freed before the throw, which would skip the LocalFree after the loop.
            LocalFree(arguments);
            char name[16] = {};
            // At least four hex digits: 0xE9 prints as U+00E9.
            std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(missing));
            throw UsageError("argument " + std::to_string(i) + ": " + name +
                             " cannot be represented in code page " +
                             std::to_string(g_argumentCodePage) +
                             " (--encoding names the encoding of arguments and files)");
        }
        converted.push_back(std::move(*bytes));
    }
    LocalFree(arguments);
    return converted;
}

std::filesystem::path PathOfArgument(const std::string& name) {
    return FromCodePage(g_argumentCodePage, name);
}

std::string ShownPath(const std::filesystem::path& path) {
    const std::wstring& wide = path.native();
    return TextEncoding(SystemCodeset())
        .FromUtf16(
            std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}

std::string ShownName(const std::string& name) {
    return g_argumentCodePage == GetACP() ? name : ShownPath(PathOfArgument(name));
}

std::optional<std::string> EnvironmentValue(const char* name) {
    std::wstring wideName;
    for (const char* c = name; *c != '\0'; ++c) {
        // Going through unsigned char keeps a byte above 0x7F from being sign-extended: 0xE9
        // becomes 0x00E9, not 0xFFE9.
        wideName += static_cast<wchar_t>(static_cast<unsigned char>(*c));
    }
    const wchar_t* value = ::_wgetenv(wideName.c_str());
    if (value == nullptr) {
        return std::nullopt;
    }
    char32_t missing = 0;
    std::optional<std::string> bytes = ToCodePage(g_argumentCodePage, value, missing);
    if (!bytes) {
        throw UsageError(std::string(name) + " holds a character code page " +
                         std::to_string(g_argumentCodePage) + " cannot represent");
    }
    return bytes;
}

} // namespace httpsms::cli
