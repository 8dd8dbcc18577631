#pragma once
// The design's control names as the Win32 window's ids, and UTF-8 rows as
// the window's UTF-16.

#include "win32/ControlIds.h"
#include "win32/WideText.h"

#include <string>
#include <string_view>
#include <windows.h>

namespace httpsms::win32 {

// 0 for the window itself.
inline int IdOf(std::string_view name) {
    return ControlIdOf(name);
}

inline std::wstring Wide(std::string_view utf8) {
    return WideFromUtf8(utf8);
}

} // namespace httpsms::win32
