/*
 * Provides the program's title, icon, common control set-up and message loops. Run is the main
 * loop, and ProcessMessages empties the queue from inside a longer operation; both pass messages
 * to Dispatch, which offers them to the dialog navigation first.
 */
#include "win32/TApplication.h"

#include "frontend/ApplicationTitle.h"
#include "win32/Resources.h"

#include <commctrl.h>

namespace httpsms::win32 {

namespace {

std::wstring ProgramPath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        // A result that fills the buffer was cut short, so the buffer doubles, from 260 to 520 and
        // on, until the path fits.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

} // namespace

const std::wstring& TApplication::Title() {
    static const std::wstring title = [] {
        const std::wstring path = ProgramPath();
        const std::u16string made = ApplicationTitle(
            std::u16string_view(reinterpret_cast<const char16_t*>(path.data()), path.size()));
        return std::wstring(made.begin(), made.end());
    }();
    return title;
}

HICON TApplication::Icon(bool small) {
    const int size = GetSystemMetrics(small ? SM_CXSMICON : SM_CXICON);
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr),
                                         MAKEINTRESOURCEW(HTTPSMS_ICON_PROGRAM), IMAGE_ICON, size,
                                         size, LR_SHARED));
}

void TApplication::Initialize() {
    INITCOMMONCONTROLSEX controls{sizeof controls,
                                  ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&controls);
}

bool TApplication::Dispatch(HWND window, MSG& message) {
    if (message.message == WM_QUIT) {
        return false;
    }
    // IsDialogMessageW dispatches what it handles, so such a message must not be dispatched again.
    // The window is tested each time because an earlier message may have destroyed it.
    if (window == nullptr || !IsWindow(window) || !IsDialogMessageW(window, &message)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return true;
}

void TApplication::ProcessMessages(HWND window) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (!Dispatch(window, message)) {
            // The quit message has been taken off the queue, so it is posted again for Run to end
            // with the same exit code.
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
    }
}

int TApplication::Run(HWND window) {
    MSG message;
    // The comparison also ends the loop on -1, an error.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        Dispatch(window, message);
    }
    return static_cast<int>(message.wParam);
}

} // namespace httpsms::win32
