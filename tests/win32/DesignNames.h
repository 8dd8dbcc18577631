/*
 * Two independent helpers: a name lookup in a fixed table, and a text conversion that first
 * measures and then fills.
 */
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
    // Built on the first call. The string_view keys point at literals, which last as long as the
    // program.
    static const std::map<std::string_view, int> ids{
        {"Form1", 0},
        {"Panel1", kPanel1},
        {"StatusBar1", kStatusBar1},
        {"Label1", kLabel1},
        {"Label2", kLabel2},
        {"BitBtn1", kBitBtn1},
        {"BitBtn2", kBitBtn2},
        {"Label5", kLabel5},
        {"SendToNo", kSendToNo},
        {"Label6", kLabel6},
        {"SendMsg", kSendMsg},
        {"SMSUser", kSMSUser},
        {"SMSPwd", kSMSPwd},
        {"GroupBox1", kGroupBox1},
        {"ProxyHost", kProxyHost},
        {"ProxyPort", kProxyPort},
        {"Label3", kLabel3},
        {"ProxyUser", kProxyUser},
        {"ProxyPwd", kProxyPwd},
        {"Label4", kLabel4},
        {"SMSUserLabel", kSMSUserLabel},
        {"SMSPwdLabel", kSMSPwdLabel},
        {"ProxyHostLabel", kProxyHostLabel},
        {"ProxyUserLabel", kProxyUserLabel},
        {"ProxyPwdLabel", kProxyPwdLabel},
    };
    // An unknown name throws, as returning 0 would silently select the window.
    const auto found = ids.find(name);
    if (found == ids.end()) {
        throw std::invalid_argument(std::string(name));
    }
    return found->second;
}

inline std::wstring Wide(std::string_view utf8) {
    // MultiByteToWideChar treats a length of 0 as an error, so empty text is answered here.
    if (utf8.empty()) {
        return {};
    }
    // Without a buffer the call returns the needed count of UTF-16 units: 1 for a three-byte
    // character, 2 for a four-byte one. As the length is explicit, no terminator is counted.
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                        length);
    return wide;
}

} // namespace httpsms::win32
