#include "win32/WindowFields.h"

#include "frontend/TextLines.h"

namespace httpsms::win32 {

// Straight into the string returned, so that a password's read leaves no
// other buffer behind (wchar_t is UTF-16 on Windows).
std::u16string WindowText(HWND control) {
    const int length = GetWindowTextLengthW(control);
    std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
    const int copied = GetWindowTextW(control, reinterpret_cast<wchar_t*>(text.data()), length + 1);
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return text;
}

HWND WindowFields::ControlOf(FormField field) const {
    switch (field) {
    case FormField::UserName:
        return m_controls.userName;
    case FormField::Password:
        return m_controls.password;
    case FormField::Recipients:
        return m_controls.recipients;
    case FormField::Message:
        return m_controls.message;
    case FormField::ProxyHost:
        return m_controls.proxyHost;
    case FormField::ProxyPort:
        return m_controls.proxyPort;
    case FormField::ProxyUserName:
        return m_controls.proxyUserName;
    case FormField::ProxyPassword:
        break;
    }
    return m_controls.proxyPassword;
}

// The edits keep their line breaks as CR LF, as the run expects them.
std::u16string WindowFields::FieldText(FormField field) {
    return WindowText(ControlOf(field));
}

void WindowFields::FindRecipientLines() {
    // The flag forces the first search, since the counter may still be 0 like m_linesVersion.
    if (m_linesValid && m_linesVersion == *m_controls.recipientsVersion) {
        return;
    }
    m_recipients = WindowText(m_controls.recipients);
    m_lines = FindTextLines(m_recipients);
    m_linesVersion = *m_controls.recipientsVersion;
    m_linesValid = true;
}

std::size_t WindowFields::RecipientLineCount() {
    FindRecipientLines();
    return m_lines.size();
}

std::u16string WindowFields::RecipientLineText(std::size_t index) {
    FindRecipientLines();
    const LineSpan line = m_lines[index];
    return m_recipients.substr(line.offset, line.length);
}

} // namespace httpsms::win32
