#include "app/WindowFields.h"

#include "app/TSpinEdit.h"
#include "frontend/FieldEncoding.h"
#include "sending/CodePage.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

namespace httpsms {

namespace {

QString WithCrLf(const QPlainTextEdit* edit) {
    return edit->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
}

// A block's text as the whole text gives it: a no-break space reads as a
// blank there.
QString AsPlainText(QString text) {
    return text.replace(QChar::Nbsp, u' ');
}

} // namespace

Text EncodeField(const QString& text, const QString& fieldName, bool secret) {
    return EncodeField(text.toStdU16String(), fieldName.toStdU16String(), secret);
}

WindowFields::WindowFields(FieldControls controls) : m_controls(controls) {
    m_recipientsChanged =
        QObject::connect(m_controls.recipients->document(), &QTextDocument::contentsChanged,
                         [this] { m_linesValid = false; });
}

WindowFields::~WindowFields() {
    QObject::disconnect(m_recipientsChanged);
}

// The edits hold line breaks as LF; the run and the gateway expect CR LF.
std::u16string WindowFields::FieldText(FormField field) {
    switch (field) {
    case FormField::UserName:
        return m_controls.userName->text().toStdU16String();
    case FormField::Password:
        return m_controls.password->text().toStdU16String();
    case FormField::Recipients:
        return WithCrLf(m_controls.recipients).toStdU16String();
    case FormField::Message:
        return WithCrLf(m_controls.message).toStdU16String();
    case FormField::ProxyHost:
        return m_controls.proxyHost->text().toStdU16String();
    case FormField::ProxyPort:
        return m_controls.proxyPort->text().toStdU16String();
    case FormField::ProxyUserName:
        return m_controls.proxyUserName->text().toStdU16String();
    case FormField::ProxyPassword:
        break;
    }
    return m_controls.proxyPassword->text().toStdU16String();
}

std::size_t WindowFields::RecipientLineCount() {
    return RecipientLines().size();
}

std::u16string WindowFields::RecipientLineText(std::size_t index) {
    return RecipientLines()[index].toStdU16String();
}

// The whole text ends each block with a line break but the last; a break at
// the very end opens no further line, so an empty last piece is no line.
// Finding a block's text costs a search of the document, so the text of an
// empty block (a blank line, the common case) is not asked for.
const std::vector<QString>& WindowFields::RecipientLines() {
    if (m_linesValid) {
        return m_lines;
    }
    m_lines.clear();
    bool lastPieceEmpty = true;
    const QTextDocument* document = m_controls.recipients->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block.length() <= 1) {
            m_lines.emplace_back();
            lastPieceEmpty = true;
            continue;
        }
        const QString text = AsPlainText(block.text());
        qsizetype start = 0;
        for (qsizetype at = text.indexOf(QChar::LineSeparator); at >= 0;
             at = text.indexOf(QChar::LineSeparator, start)) {
            m_lines.push_back(text.mid(start, at - start));
            start = at + 1;
        }
        m_lines.push_back(text.mid(start));
        lastPieceEmpty = start == text.size();
    }
    if (lastPieceEmpty && !m_lines.empty()) {
        m_lines.pop_back();
    }
    m_linesValid = true;
    return m_lines;
}

} // namespace httpsms
