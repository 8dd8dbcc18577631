#include "win32/WindowFields.h"

#include "frontend/FieldEncoding.h"
#include "frontend/SpinEditValue.h"
#include "frontend/TextLines.h"
#include "sending/Secrets.h"

namespace httpsms::win32 {

namespace {

constexpr std::u16string_view kRecipientsName = u"發送到手機號碼";

} // namespace

// Straight into the string returned, so that a password's read leaves no
// other buffer behind (wchar_t is UTF-16 on Windows).
std::u16string WindowText(HWND control) {
    const int length = GetWindowTextLengthW(control);
    std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
    const int copied = GetWindowTextW(control, reinterpret_cast<wchar_t*>(text.data()), length + 1);
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return text;
}

namespace {

// The typed password's UTF-16 form is wiped once it is converted, however
// the conversion ends; the code page 950 bytes are the send run's to hold.
Text ReadPassword(HWND control, std::u16string_view fieldName) {
    std::u16string typed = WindowText(control);
    struct Wipe {
        std::u16string& text;
        ~Wipe() { WipeBytes(text.data(), text.capacity() * sizeof(char16_t)); }
    } wipe{typed};
    return EncodeField(typed, fieldName, true);
}

} // namespace

Text WindowFields::UserName() {
    return EncodeField(WindowText(m_controls.userName), u"Korvane使用者名稱", false);
}

Text WindowFields::Password() {
    return ReadPassword(m_controls.password, u"Korvane使用者密碼");
}

// The edit keeps its line breaks as CR LF, as the run expects them.
Text WindowFields::RecipientsText() {
    return EncodeField(WindowText(m_controls.recipients), kRecipientsName, false);
}

void WindowFields::FindRecipientLines() {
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

Text WindowFields::RecipientLine(std::size_t index) {
    FindRecipientLines();
    if (index >= m_lines.size()) {
        return {};
    }
    const LineSpan line = m_lines[index];
    return EncodeField(std::u16string_view(m_recipients).substr(line.offset, line.length),
                       kRecipientsName, false);
}

Text WindowFields::MessageText() {
    return EncodeField(WindowText(m_controls.message), u"發送簡訊", false);
}

Text WindowFields::ProxyHost() {
    return EncodeField(WindowText(m_controls.proxyHost), u"Proxy 主機", false);
}

int WindowFields::ProxyPort() {
    return SpinEditValue(WindowText(m_controls.proxyPort));
}

Text WindowFields::ProxyUserName() {
    return EncodeField(WindowText(m_controls.proxyUserName), u"Proxy UserName", false);
}

Text WindowFields::ProxyPassword() {
    return ReadPassword(m_controls.proxyPassword, u"Proxy Password");
}

} // namespace httpsms::win32
