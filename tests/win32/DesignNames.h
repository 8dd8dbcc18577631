#pragma once
// The design's control names as the Win32 window's ids, and UTF-8 rows as
// the window's UTF-16.

#include "win32/ControlIds.h"

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <windows.h>

namespace httpsms::win32 {

// 0 for the window itself.
inline int IdOf(std::string_view name) {
    return ControlIdOf(name);
}

inline std::wstring Wide(std::string_view utf8) {
    if (utf8.empty()) {
        return {};
    }
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                        length);
    return wide;
}

} // namespace httpsms::win32
