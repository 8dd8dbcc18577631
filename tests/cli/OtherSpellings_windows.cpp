#include "tests/cli/OtherSpellings.h"

#include <cstdlib>
#include <string>
#include <windows.h>

namespace httpsms::cli {
namespace {

// What the folder is to the system, to check that a spelling reaches it.
bool SameFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
    const auto open = [](const std::filesystem::path& path) {
        return CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    };
    const HANDLE first = open(a);
    const HANDLE second = open(b);
    BY_HANDLE_FILE_INFORMATION one{};
    BY_HANDLE_FILE_INFORMATION other{};
    const bool same =
        first != INVALID_HANDLE_VALUE && second != INVALID_HANDLE_VALUE &&
        GetFileInformationByHandle(first, &one) && GetFileInformationByHandle(second, &other) &&
        one.dwVolumeSerialNumber == other.dwVolumeSerialNumber &&
        one.nFileIndexHigh == other.nFileIndexHigh && one.nFileIndexLow == other.nFileIndexLow;
    for (const HANDLE handle : {first, second}) {
        if (handle != INVALID_HANDLE_VALUE) {
            CloseHandle(handle);
        }
    }
    return same;
}

} // namespace

Spelling InShortNamedFolder(const std::filesystem::path& folder, const std::string& name) {
    wchar_t shortName[MAX_PATH];
    const DWORD length = GetShortPathNameW(folder.c_str(), shortName, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return {std::nullopt, "this file system gives the folder no short name"};
    }
    const std::filesystem::path spelt(shortName);
    if (spelt == folder) {
        return {std::nullopt, "the folder's short name is its name"};
    }
    return {spelt / name, ""};
}

// Another letter of one's own (subst) would outlive the test for the whole
// logon session; Wine's drive Z: is the root of the Linux file system, and
// C: is drive_c of WINEPREFIX.
Spelling OnAnotherDrive(const std::filesystem::path& folder, const std::string& name) {
    const char* prefix = std::getenv("WINEPREFIX");
    const std::wstring full = std::filesystem::absolute(folder).wstring();
    if (prefix == nullptr || full.size() < 3 || (full[0] != L'C' && full[0] != L'c')) {
        return {std::nullopt, "no second drive letter reaches this folder"};
    }
    std::wstring other = L"Z:";
    for (const char* c = prefix; *c != '\0'; ++c) {
        other += *c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(*c));
    }
    other += L"\\drive_c" + full.substr(2);
    if (!SameFolder(other, folder)) {
        return {std::nullopt, "drive Z: does not reach this folder"};
    }
    return {std::filesystem::path(other) / name, ""};
}

Spelling WithPathPrefix(const std::filesystem::path& file, bool device) {
    return {std::filesystem::path((device ? L"\\\\.\\" : L"\\\\?\\") +
                                  std::filesystem::absolute(file).wstring()),
            ""};
}

} // namespace httpsms::cli
