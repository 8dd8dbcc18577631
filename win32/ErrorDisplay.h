#pragma once
// The error display: how a failure that leaves a handler of the window is
// shown. The program goes on afterwards where it was.

#include "sending/Text.h"

#include <functional>
#include <string>
#include <string_view>
#include <windows.h>

namespace httpsms::win32 {

class ErrorDisplay {
  public:
    // A message box with the stop icon and one OK button, the application
    // title as caption and the message with its full stop, modal to the
    // program: over `owner` once it is shown, over the whole thread before.
    static void Show(HWND owner, std::u16string_view message);

    // The same for a failure's code page 950 message.
    static void ShowFailure(HWND owner, const Text& message);

    // Shows the exception in hand, a Failure or any other std::exception.
    // Call it only inside a catch block; any other exception travels on.
    static void ShowCurrentException(HWND owner);

    // When set, receives caption and text in place of the message box, so
    // that tests can look at what would be shown without a modal loop.
    using Hook = std::function<void(const std::wstring& caption, const std::wstring& text)>;
    static void SetHook(Hook hook);
};

} // namespace httpsms::win32
