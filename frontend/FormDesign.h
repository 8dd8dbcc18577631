#pragma once
// The form's design, the one table both windows make their controls from
// and both windows' tests check them against: in the order the controls are
// made (which is also the order of the focus among those that take it), in
// pixels at 96 DPI, texts in UTF-8 with their line breaks as CR LF.

#include "sending/BuildSettings.h"

#include <string_view>

namespace httpsms::design {

enum class Kind {
    Form,
    Panel,
    StatusBar,
    // Sized to its text: as wide as it draws, 13 pixels high (or as high as
    // a taller stand-in face draws).
    Label,
    // A label that opens the sign-up page; as wide and as high as it draws.
    Link,
    Button,
    // Several lines that wrap at the edit's width, with a vertical bar.
    Memo,
    // Several lines that never wrap, with both bars.
    ScrollingMemo,
    Edit,
    PasswordEdit,
    GroupBox,
    SpinEdit,
};

enum class Font {
    // "新細明體", 13 pixels.
    Window,
    // "MS Sans Serif", 11 pixels, underlined; a condensed sans stands in.
    Link,
    // The system's own status font.
    Status,
};

struct Control {
    std::string_view name;
    Kind kind;
    std::string_view parent;
    // A label's width and height come from its text.
    int left, top, width, height;
    std::string_view text;
    Font font;
    // The field a label names, for the screen reader; a label stands just
    // before it.
    std::string_view labels;
    // The button's picture, by the name of its file.
    std::string_view picture;
    bool hidden;
};

inline constexpr Control kForm[] = {
    {"Form1", Kind::Form, "", 0, 0, 440, 263, "HTTP 手機簡訊", Font::Window, "", "", false},
    {"Panel1", Kind::Panel, "Form1", 0, 203, 440, 41, "", Font::Window, "", "", false},
    {"StatusBar1", Kind::StatusBar, "Form1", 0, 244, 440, 19, "", Font::Status, "", "", false},
    {"Label1", Kind::Label, "Panel1", 18, 15, 0, 0, "申請使用Korvane :", Font::Window, "", "",
     false},
    {"Label2", Kind::Link, "Panel1", 144, 15, 0, 0, HTTPSMS_SIGNUP_URL, Font::Link, "", "", false},
    {"BitBtn1", Kind::Button, "Panel1", 270, 9, 75, 25, "&S 送出", Font::Window, "", "check",
     false},
    {"BitBtn2", Kind::Button, "Panel1", 351, 9, 75, 25, "&X 退離", Font::Window, "", "door", false},
    {"Label5", Kind::Label, "Form1", 222, 6, 0, 0, "發送到手機號碼 :", Font::Window, "SendToNo", "",
     false},
    {"SendToNo", Kind::Memo, "Form1", 222, 24, 211, 43, "", Font::Window, "", "", false},
    {"Label6", Kind::Label, "Form1", 222, 72, 0, 0, "發送簡訊 :", Font::Window, "SendMsg", "",
     false},
    {"SendMsg", Kind::ScrollingMemo, "Form1", 222, 90, 211, 112,
     "測試藉由KorvaneHTTP\r\n發手機簡訊\r\n", Font::Window, "", "", false},
    {"SMSUserLabel", Kind::Label, "Form1", 12, 5, 0, 0, "Korvane使用者名稱 :", Font::Window,
     "SMSUser", "", false},
    {"SMSUser", Kind::Edit, "Form1", 12, 21, 199, 21, "", Font::Window, "", "", false},
    {"SMSPwdLabel", Kind::Label, "Form1", 12, 50, 0, 0, "Korvane使用者密碼 :", Font::Window,
     "SMSPwd", "", false},
    {"SMSPwd", Kind::PasswordEdit, "Form1", 12, 66, 199, 21, "", Font::Window, "", "", false},
    {"GroupBox1", Kind::GroupBox, "Form1", 9, 96, 205, 106, "Proxy 設定 :", Font::Window, "", "",
     false},
    {"ProxyHostLabel", Kind::Label, "GroupBox1", 18, 17, 0, 0, "主機 :", Font::Window, "ProxyHost",
     "", false},
    {"ProxyHost", Kind::Edit, "GroupBox1", 18, 33, 88, 21, "", Font::Window, "", "", false},
    {"Label3", Kind::Label, "GroupBox1", 18, 57, 0, 0, "Port :", Font::Window, "ProxyPort", "",
     false},
    {"ProxyPort", Kind::SpinEdit, "GroupBox1", 18, 72, 88, 22, "8080", Font::Window, "", "", false},
    {"ProxyUserLabel", Kind::Label, "GroupBox1", 111, 17, 0, 0, "UserName", Font::Window,
     "ProxyUser", "", false},
    {"ProxyUser", Kind::Edit, "GroupBox1", 111, 33, 85, 21, "", Font::Window, "", "", false},
    {"ProxyPwdLabel", Kind::Label, "GroupBox1", 111, 56, 0, 0, "Password", Font::Window, "ProxyPwd",
     "", false},
    {"ProxyPwd", Kind::PasswordEdit, "GroupBox1", 111, 72, 85, 21, "", Font::Window, "", "", false},
    {"Label4", Kind::Label, "Form1", 12, 201, 0, 0, "Event Log :", Font::Window, "", "", true},
};

// The control that has the focus as the window opens, given by no key.
inline constexpr std::string_view kFocusAtStart = "BitBtn1";

// The row of the control named `name`; throws std::out_of_range for a name
// the design does not have.
const Control& ControlNamed(std::string_view name);

// Whether Tab stops at a control of this kind.
bool TakesFocus(Kind kind);

// Makes the row's control with the maker's own function for its kind, so a
// toolkit writes only how it makes each kind: MakeForm, MakePanel,
// MakeStatusBar, MakeLabel, MakeLink, MakeButton, MakeMemo (both memos),
// MakeEdit (both edits), MakeGroupBox and MakeSpinEdit, each given the row.
template <typename Maker> auto MakeControl(Maker& maker, const Control& row) {
    switch (row.kind) {
    case Kind::Form:
        return maker.MakeForm(row);
    case Kind::Panel:
        return maker.MakePanel(row);
    case Kind::StatusBar:
        return maker.MakeStatusBar(row);
    case Kind::Label:
        return maker.MakeLabel(row);
    case Kind::Link:
        return maker.MakeLink(row);
    case Kind::Button:
        return maker.MakeButton(row);
    case Kind::Memo:
    case Kind::ScrollingMemo:
        return maker.MakeMemo(row);
    case Kind::Edit:
    case Kind::PasswordEdit:
        return maker.MakeEdit(row);
    case Kind::GroupBox:
        return maker.MakeGroupBox(row);
    case Kind::SpinEdit:
        break;
    }
    return maker.MakeSpinEdit(row);
}

} // namespace httpsms::design
