#pragma once
// The window's controls by id, in their declaration order. Tests find a
// control by its id among all the window's descendants (the buttons sit in
// Panel1, the proxy fields in GroupBox1). IDOK and IDCANCEL (1 and 2) stay
// free: Escape sends IDCANCEL, which no control answers.

#include <string_view>

namespace httpsms::win32 {

enum ControlId : int {
    kPanel1 = 100,
    kStatusBar1,
    kLabel1,
    kLabel2,
    kBitBtn1,
    kBitBtn2,
    kLabel5,
    kSendToNo,
    kLabel6,
    kSendMsg,
    kSMSUser,
    kSMSPwd,
    kGroupBox1,
    kProxyHost,
    kProxyPort,
    kLabel3,
    kProxyUser,
    kProxyPwd,
    kLabel4,
    // The labels of the labelled edits, and the port's arrows.
    kSMSUserLabel,
    kSMSPwdLabel,
    kProxyHostLabel,
    kProxyUserLabel,
    kProxyPwdLabel,
    kProxyPortArrows,
};

// The id of the control the design names `name`, 0 for the window itself;
// throws std::out_of_range for a name the window does not have.
int ControlIdOf(std::string_view name);

} // namespace httpsms::win32
