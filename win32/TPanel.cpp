/*
 * Lets controls sit inside a container while the window around it still handles them. A control's
 * message arrives at the container, goes on by SendMessageW to the container's own parent, and
 * that window's result returns to the control. One path is the procedure of a registered class,
 * the other a subclass put over an existing window.
 */
#include "win32/TPanel.h"

#include <commctrl.h>

namespace httpsms::win32 {

namespace {

bool IsForParent(UINT message) {
    switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_DRAWITEM:
        return true;
    default:
        return false;
    }
}

LRESULT CALLBACK PanelProc(HWND panel, UINT message, WPARAM wParam, LPARAM lParam) {
    if (IsForParent(message)) {
        // Sent, not posted, because the colour messages need the brush that the parent returns.
        return SendMessageW(GetParent(panel), message, wParam, lParam);
    }
    return DefWindowProcW(panel, message, wParam, lParam);
}

LRESULT CALLBACK ForwardingProc(HWND container, UINT message, WPARAM wParam, LPARAM lParam,
                                UINT_PTR, DWORD_PTR) {
    if (IsForParent(message)) {
        return SendMessageW(GetParent(container), message, wParam, lParam);
    }
    // A group box paints its frame and caption only; with the window
    // clipping its children nobody else paints what lies inside the frame.
    if (message == WM_ERASEBKGND) {
        RECT inside;
        GetClientRect(container, &inside);
        FillRect(reinterpret_cast<HDC>(wParam), &inside, GetSysColorBrush(COLOR_BTNFACE));
        return 1;
    }
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(container, ForwardingProc, 1);
    }
    return DefSubclassProc(container, message, wParam, lParam);
}

} // namespace

const wchar_t* PanelClassName() {
    // The static initialiser runs once, so repeated calls register nothing again.
    static const wchar_t* const name = [] {
        WNDCLASSEXW panelClass{};
        panelClass.cbSize = sizeof panelClass;
        panelClass.lpfnWndProc = PanelProc;
        panelClass.hInstance = GetModuleHandleW(nullptr);
        panelClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        panelClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
        panelClass.lpszClassName = L"TPanel";
        RegisterClassExW(&panelClass);
        return L"TPanel";
    }();
    return name;
}

void ForwardToParent(HWND container) {
    // Procedure and id 1 together identify the subclass, so calling twice adds no second layer;
    // its removal must name the same pair.
    SetWindowSubclass(container, ForwardingProc, 1, 0);
}

} // namespace httpsms::win32
