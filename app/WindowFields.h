#pragma once
// The send run's view of the window's controls, and the code page boundary
// on the way in: every read converts the control's text to code page 950
// afresh. A character that code page 950 cannot represent fails the read,
// so nothing that would reach the gateway altered is ever sent.

#include "sending/SendRun.h"

#include <QString>

class QLineEdit;
class QPlainTextEdit;

namespace httpsms {

class TSpinEdit;

struct FieldControls {
    QLineEdit* userName;
    QLineEdit* password;
    QPlainTextEdit* recipients;
    QPlainTextEdit* message;
    QLineEdit* proxyHost;
    TSpinEdit* proxyPort;
    QLineEdit* proxyUserName;
    QLineEdit* proxyPassword;
};

// Fails with a message that names the field and, except for the two
// password fields (whose characters are never shown), the character.
Text EncodeField(const QString& text, const QString& fieldName, bool secret);

class WindowFields : public FieldSource {
  public:
    explicit WindowFields(FieldControls controls);

    Text UserName() override;
    Text Password() override;
    Text RecipientsText() override;
    Text MessageText() override;
    Text ProxyHost() override;
    int ProxyPort() override;
    Text ProxyUserName() override;
    Text ProxyPassword() override;

  private:
    FieldControls m_controls;
};

} // namespace httpsms
