#pragma once
// The send run's view of the window's controls, and the code page boundary
// on the way in: every read converts the control's text to code page 950
// afresh. A character that code page 950 cannot represent fails the read,
// so nothing that would reach the gateway altered is ever sent.

#include "sending/FieldSource.h"

#include <QMetaObject>
#include <QString>
#include <cstddef>
#include <vector>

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
    ~WindowFields() override;
    WindowFields(const WindowFields&) = delete;
    WindowFields& operator=(const WindowFields&) = delete;

    Text UserName() override;
    Text Password() override;
    Text RecipientsText() override;
    // The edit's blocks are walked once after each change to it, and a read
    // converts only its own line, so a run over many blank lines stays
    // linear.
    std::size_t RecipientLineCount() override;
    Text RecipientLine(std::size_t index) override;
    Text MessageText() override;
    Text ProxyHost() override;
    int ProxyPort() override;
    Text ProxyUserName() override;
    Text ProxyPassword() override;

  private:
    const std::vector<QString>& RecipientLines();

    FieldControls m_controls;
    // The recipient lines as the whole text gives them, not yet converted;
    // found again after every change to the recipients' edit, so each read
    // sees the edit as it is at that moment.
    std::vector<QString> m_lines;
    bool m_linesValid = false;
    QMetaObject::Connection m_recipientsChanged;
};

} // namespace httpsms
