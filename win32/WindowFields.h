#pragma once
// The send run's view of the window's controls: the UTF-16 text of each,
// as the system holds it. The reads and their conversion are the form's
// (FormFields.h), so a refused character fails as in the Qt window.

#include "frontend/FormFields.h"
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

class WindowFields : public FormFields {
  public:
    explicit WindowFields(FieldControls controls) : m_controls(controls) {}

    std::size_t RecipientLineCount() override;

  private:
    std::u16string FieldText(FormField field) override;
    std::u16string RecipientLineText(std::size_t index) override;
    HWND ControlOf(FormField field) const;
    void FindRecipientLines();

    FieldControls m_controls;
    std::u16string m_recipients;
    std::vector<LineSpan> m_lines;
    unsigned m_linesVersion = 0;
    bool m_linesValid = false;
};

} // namespace httpsms::win32
