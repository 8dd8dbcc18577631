#include "win32/ControlIds.h"

#include <stdexcept>
#include <string>

namespace httpsms::win32 {

int ControlIdOf(std::string_view name) {
    static constexpr struct {
        std::string_view name;
        int id;
    } kIds[] = {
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
    for (const auto& row : kIds) {
        if (row.name == name) {
            return row.id;
        }
    }
    throw std::out_of_range("no control " + std::string(name));
}

} // namespace httpsms::win32
