#include "win32/ErrorDisplay.h"

#include "frontend/CurrentFailure.h"
#include "frontend/FullStop.h"
#include "sending/CodePage.h"
#include "win32/TApplication.h"

#include <utility>

namespace httpsms::win32 {

namespace {

ErrorDisplay::Hook& CurrentHook() {
    static ErrorDisplay::Hook hook;
    return hook;
}

} // namespace

void ErrorDisplay::Show(HWND owner, std::u16string_view message) {
    const std::u16string shown = WithFullStop(message);
    const std::wstring text(shown.begin(), shown.end());
    const std::wstring& caption = TApplication::Title();
    if (CurrentHook()) {
        CurrentHook()(caption, text);
        return;
    }
    // Before the window is first seen the box stands on its own and keeps
    // every window of the thread disabled while it is open.
    const bool shownOwner = owner != nullptr && IsWindowVisible(owner);
    MessageBoxW(shownOwner ? owner : nullptr, text.c_str(), caption.c_str(),
                MB_OK | MB_ICONERROR | (shownOwner ? MB_APPLMODAL : MB_TASKMODAL));
}

void ErrorDisplay::ShowFailure(HWND owner, const Text& message) {
    Show(owner, DecodeCodePage950(message));
}

void ErrorDisplay::ShowCurrentException(HWND owner) {
    ShowFailure(owner, CurrentFailureMessage());
}

void ErrorDisplay::SetHook(Hook hook) {
    CurrentHook() = std::move(hook);
}

} // namespace httpsms::win32
