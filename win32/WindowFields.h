#pragma once
// The send run's view of the window's controls, and the code page boundary
// on the way in: every read takes the control's UTF-16 text and converts it
// to code page 950 afresh. A character code page 950 cannot represent fails
// the read with the same message as the Qt window's.

#include "sending/FieldSource.h"
#include "sending/LineSpans.h"

#include <cstddef>
#include <string>
#include <vector>
#include <windows.h>

namespace httpsms::win32 {

struct FieldControls {
    HWND userName;
    HWND password;
    HWND recipients;
    HWND message;
    HWND proxyHost;
    HWND proxyPort;
    HWND proxyUserName;
    HWND proxyPassword;
    // Counts the changes to the recipients' edit; the lines are found again
    // only when it has moved.
    const unsigned* recipientsVersion;
};

// The whole text of a control.
std::u16string WindowText(HWND control);

class WindowFields : public FieldSource {
  public:
    explicit WindowFields(FieldControls controls) : m_controls(controls) {}

    Text UserName() override;
    Text Password() override;
    Text RecipientsText() override;
    std::size_t RecipientLineCount() override;
    Text RecipientLine(std::size_t index) override;
    Text MessageText() override;
    Text ProxyHost() override;
    int ProxyPort() override;
    Text ProxyUserName() override;
    Text ProxyPassword() override;

  private:
    void FindRecipientLines();

    FieldControls m_controls;
    std::u16string m_recipients;
    std::vector<LineSpan> m_lines;
    unsigned m_linesVersion = 0;
    bool m_linesValid = false;
};

} // namespace httpsms::win32
