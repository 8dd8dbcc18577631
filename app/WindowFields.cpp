#include "app/WindowFields.h"

#include "app/TSpinEdit.h"
#include "sending/CodePage.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

namespace httpsms {

namespace {

QString CodePointName(char32_t character) {
    return QStringLiteral("U+%1").arg(static_cast<uint>(character), 4, 16, QChar(u'0')).toUpper();
}

// The edits hold line breaks as LF; the run and the gateway expect CR LF.
QString WithCrLf(const QPlainTextEdit* edit) {
    return edit->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
}

// A block's text as the whole text gives it: a no-break space reads as a
// blank there.
QString AsPlainText(QString text) {
    return text.replace(QChar::Nbsp, u' ');
}

const QString kRecipientsName = QStringLiteral("發送到手機號碼");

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

WindowFields::WindowFields(FieldControls controls) : m_controls(controls) {
    m_recipientsChanged =
        QObject::connect(m_controls.recipients->document(), &QTextDocument::contentsChanged,
                         [this] { m_linePlacesValid = false; });
}

WindowFields::~WindowFields() {
    QObject::disconnect(m_recipientsChanged);
}

Text WindowFields::UserName() {
    return EncodeField(m_controls.userName->text(), QStringLiteral("Korvane使用者名稱"), false);
}

Text WindowFields::Password() {
    return EncodeField(m_controls.password->text(), QStringLiteral("Korvane使用者密碼"), true);
}

Text WindowFields::RecipientsText() {
    return EncodeField(WithCrLf(m_controls.recipients), kRecipientsName, false);
}

std::size_t WindowFields::RecipientLineCount() {
    return RecipientLinePlaces().size();
}

Text WindowFields::RecipientLine(std::size_t index) {
    const std::vector<LinePlace>& places = RecipientLinePlaces();
    if (index >= places.size()) {
        return Text();
    }
    const LinePlace& place = places[index];
    const QTextBlock block = m_controls.recipients->document()->findBlockByNumber(place.block);
    return EncodeField(AsPlainText(block.text().mid(place.offset, place.length)), kRecipientsName,
                       false);
}

// The whole text ends each block with a line break but the last; a break at
// the very end opens no further line, so an empty last piece is no line.
const std::vector<WindowFields::LinePlace>& WindowFields::RecipientLinePlaces() {
    if (m_linePlacesValid) {
        return m_linePlaces;
    }
    m_linePlaces.clear();
    const QTextDocument* document = m_controls.recipients->document();
    bool lastPieceEmpty = true;
    int number = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next(), ++number) {
        const QString text = block.text();
        qsizetype start = 0;
        for (qsizetype at = text.indexOf(QChar::LineSeparator); at >= 0;
             at = text.indexOf(QChar::LineSeparator, start)) {
            m_linePlaces.push_back({number, static_cast<int>(start), static_cast<int>(at - start)});
            start = at + 1;
        }
        m_linePlaces.push_back({number, static_cast<int>(start), -1});
        lastPieceEmpty = start == text.size();
    }
    if (lastPieceEmpty) {
        m_linePlaces.pop_back();
    }
    m_linePlacesValid = true;
    return m_linePlaces;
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
