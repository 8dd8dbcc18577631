#include "app/WindowFields.h"

#include "app/TSpinEdit.h"
#include "sending/CodePage.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace httpsms {

namespace {

QString CodePointName(char32_t character) {
    return QStringLiteral("U+%1").arg(static_cast<uint>(character), 4, 16, QChar(u'0')).toUpper();
}

// The edits hold line breaks as LF; the run and the gateway expect CR LF.
QString WithCrLf(const QPlainTextEdit* edit) {
    return edit->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
}

} // namespace

Text EncodeField(const QString& text, const QString& fieldName, bool secret) {
    const Cp950Encoding encoded = EncodeCodePage950(text.toStdU16String());
    if (!encoded.unrepresentable) {
        return encoded.bytes;
    }
    QString message = QStringLiteral("「%1」含有碼頁 950 (Big5) 無法表示的字元").arg(fieldName);
    if (!secret) {
        message += u' ' + CodePointName(*encoded.unrepresentable);
    }
    throw Failure(EncodeCodePage950(message.toStdU16String()).bytes);
}

WindowFields::WindowFields(FieldControls controls) : m_controls(controls) {}

Text WindowFields::UserName() {
    return EncodeField(m_controls.userName->text(), QStringLiteral("Korvane使用者名稱"), false);
}

Text WindowFields::Password() {
    return EncodeField(m_controls.password->text(), QStringLiteral("Korvane使用者密碼"), true);
}

Text WindowFields::RecipientsText() {
    return EncodeField(WithCrLf(m_controls.recipients), QStringLiteral("發送到手機號碼"), false);
}

Text WindowFields::MessageText() {
    return EncodeField(WithCrLf(m_controls.message), QStringLiteral("發送簡訊"), false);
}

Text WindowFields::ProxyHost() {
    return EncodeField(m_controls.proxyHost->text(), QStringLiteral("Proxy 主機"), false);
}

int WindowFields::ProxyPort() {
    return m_controls.proxyPort->Value();
}

Text WindowFields::ProxyUserName() {
    return EncodeField(m_controls.proxyUserName->text(), QStringLiteral("Proxy UserName"), false);
}

Text WindowFields::ProxyPassword() {
    return EncodeField(m_controls.proxyPassword->text(), QStringLiteral("Proxy Password"), true);
}

} // namespace httpsms
