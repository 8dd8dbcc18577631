#pragma once
// The application: its title from the program file's name (the error
// display's caption), its icon, and the message loop with its one step,
// which the send run's idle hook takes too, so keys reach the window's
// dialog navigation (Tab, Enter, the access keys) the same way there.

#include <string>
#include <windows.h>

namespace httpsms::win32 {

class TApplication {
  public:
    // Made once from GetModuleFileNameW by the rule of frontend/ApplicationTitle.h.
    static const std::wstring& Title();
    // The program's main icon at the system's large or small icon size.
    static HICON Icon(bool small);
    // The common controls and the window classes; safe to call again.
    static void Initialize();

    // Dispatches what is waiting for the thread and returns; keys for
    // `window` or its controls go through its dialog navigation first.
    // A WM_QUIT found here is put back for the message loop.
    static void ProcessMessages(HWND window);
    // Runs until WM_QUIT; returns its exit code.
    static int Run(HWND window);

  private:
    static bool Dispatch(HWND window, MSG& message);
};

} // namespace httpsms::win32
