#pragma once
// The send run's view of the window's controls: the text of each, as Qt
// holds it. The reads and their conversion are the form's (FormFields.h).

#include "frontend/FormFields.h"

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

class WindowFields : public FormFields {
  public:
    explicit WindowFields(FieldControls controls);
    ~WindowFields() override;

    // The edit's blocks are walked once after each change to it, and a read
    // converts only its own line, so a run over many blank lines stays
    // linear.
    std::size_t RecipientLineCount() override;

  private:
    std::u16string FieldText(FormField field) override;
    std::u16string RecipientLineText(std::size_t index) override;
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
