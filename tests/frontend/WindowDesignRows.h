#pragma once
// What both windows must show as they open, in pixels at 96 DPI and texts in
// UTF-8: one set of rows that the Qt window's tests and the Win32 window's
// tests each check their own controls against.

#include <string_view>

namespace httpsms::design {

struct ControlRow {
    std::string_view name;
    std::string_view parent;
    int left, top, width, height;
};

inline constexpr ControlRow kControls[] = {
    {"SendToNo", "Form1", 222, 24, 211, 43},    {"SendMsg", "Form1", 222, 90, 211, 112},
    {"SMSUser", "Form1", 12, 21, 199, 21},      {"SMSPwd", "Form1", 12, 66, 199, 21},
    {"GroupBox1", "Form1", 9, 96, 205, 106},    {"ProxyHost", "GroupBox1", 18, 33, 88, 21},
    {"ProxyPort", "GroupBox1", 18, 72, 88, 22}, {"ProxyUser", "GroupBox1", 111, 33, 85, 21},
    {"ProxyPwd", "GroupBox1", 111, 72, 85, 21}, {"Panel1", "Form1", 0, 203, 440, 41},
    {"BitBtn1", "Panel1", 270, 9, 75, 25},      {"BitBtn2", "Panel1", 351, 9, 75, 25},
    {"StatusBar1", "Form1", 0, 244, 440, 19},
};

// Labels stand at their place, 13 pixels high and as wide as their text.
struct LabelRow {
    std::string_view name;
    std::string_view parent;
    int left, top;
    std::string_view text;
};

inline constexpr LabelRow kLabels[] = {
    {"Label5", "Form1", 222, 6, "發送到手機號碼 :"},
    {"Label6", "Form1", 222, 72, "發送簡訊 :"},
    {"SMSUserLabel", "Form1", 12, 5, "Korvane使用者名稱 :"},
    {"SMSPwdLabel", "Form1", 12, 50, "Korvane使用者密碼 :"},
    {"ProxyHostLabel", "GroupBox1", 18, 17, "主機 :"},
    {"Label3", "GroupBox1", 18, 57, "Port :"},
    {"ProxyUserLabel", "GroupBox1", 111, 17, "UserName"},
    {"ProxyPwdLabel", "GroupBox1", 111, 56, "Password"},
    {"Label1", "Panel1", 18, 15, "申請使用Korvane :"},
};

// The text of each control with one as it opens (the buttons' with their
// access-key "&"); the link's is the built-in sign-up address.
struct TextRow {
    std::string_view name;
    std::string_view text;
};

inline constexpr TextRow kTexts[] = {
    {"Form1", "HTTP 手機簡訊"},
    {"SendToNo", ""},
    {"SendMsg", "測試藉由KorvaneHTTP\r\n發手機簡訊\r\n"},
    {"SMSUser", ""},
    {"SMSPwd", ""},
    {"GroupBox1", "Proxy 設定 :"},
    {"ProxyHost", ""},
    {"ProxyPort", "8080"},
    {"ProxyUser", ""},
    {"ProxyPwd", ""},
    {"BitBtn1", "&S 送出"},
    {"BitBtn2", "&X 退離"},
    {"StatusBar1", ""},
};

// The focus order from BitBtn1 round to it again.
inline constexpr std::string_view kTabOrder[] = {
    "BitBtn1", "BitBtn2",   "SendToNo",  "SendMsg",   "SMSUser",
    "SMSPwd",  "ProxyHost", "ProxyPort", "ProxyUser", "ProxyPwd",
};

} // namespace httpsms::design
