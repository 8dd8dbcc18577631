// bare-win32-window-bench: the peer of win32-window-bench. A plain Win32
// window of the same size with the same system controls as TForm1, in the
// same places and with the same texts (Common Controls 6, as the program's
// manifest asks), and nothing else: no fonts of its own, no pictures, no
// "ErrCode.txt", no core library. What win32-window-bench takes on top of
// it is what the program itself adds.

#include "bench/win32/FirstPaint.h"

#include <commctrl.h>
#include <windows.h>

namespace {

HWND Add(const wchar_t* kind, const wchar_t* text, DWORD style, HWND parent, RECT place) {
    return CreateWindowExW(0, kind, text, WS_CHILD | WS_VISIBLE | style, place.left, place.top,
                           place.right, place.bottom, parent, nullptr, GetModuleHandleW(nullptr),
                           nullptr);
}

void AddLabel(const wchar_t* text, HWND parent, int left, int top) {
    Add(WC_STATICW, text, 0, parent, {left, top, 150, 14});
}

void AddEdit(const wchar_t* label, HWND parent, RECT place, DWORD style = 0) {
    AddLabel(label, parent, place.left, place.top - 16);
    Add(WC_EDITW, L"", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | style, parent, place);
}

void AddProxyBox(HWND window) {
    Add(WC_BUTTONW, L"Proxy 設定 :", BS_GROUPBOX, window, {9, 96, 205, 106});
    AddEdit(L"主機 :", window, {27, 129, 88, 21});
    AddLabel(L"Port :", window, 27, 153);
    HWND port =
        Add(WC_EDITW, L"8080", WS_BORDER | WS_TABSTOP | ES_NUMBER, window, {27, 168, 71, 22});
    HWND arrows = Add(UPDOWN_CLASSW, L"", UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_NOTHOUSANDS,
                      window, {0, 0, 17, 22});
    SendMessageW(arrows, UDM_SETBUDDY, reinterpret_cast<WPARAM>(port), 0);
    SendMessageW(arrows, UDM_SETRANGE32, 0, 65535);
    AddEdit(L"UserName", window, {120, 129, 85, 21});
    AddEdit(L"Password", window, {120, 168, 85, 21}, ES_PASSWORD);
}

void AddCommandPanel(HWND window) {
    HWND panel = Add(WC_STATICW, L"", 0, window, {0, 203, 440, 41});
    AddLabel(L"申請使用Korvane :", panel, 18, 15);
    AddLabel(L"http://www.korvane.example/signup", panel, 144, 15);
    Add(WC_BUTTONW, L"&S 送出", WS_TABSTOP | BS_DEFPUSHBUTTON, window, {270, 212, 75, 25});
    Add(WC_BUTTONW, L"&X 退離", WS_TABSTOP, window, {351, 212, 75, 25});
    Add(STATUSCLASSNAMEW, L"", CCS_NOPARENTALIGN | CCS_NORESIZE, window, {0, 244, 440, 19});
}

HWND MakeWindow() {
    WNDCLASSW kind{};
    kind.lpfnWndProc = DefWindowProcW;
    kind.hInstance = GetModuleHandleW(nullptr);
    kind.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    kind.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    kind.lpszClassName = L"BareWindow";
    RegisterClassW(&kind);
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT frame{0, 0, 440, 263};
    AdjustWindowRectEx(&frame, style, FALSE, WS_EX_CONTROLPARENT);
    return CreateWindowExW(WS_EX_CONTROLPARENT, L"BareWindow", L"HTTP 手機簡訊", style,
                           CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                           frame.bottom - frame.top, nullptr, nullptr, kind.hInstance, nullptr);
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    INITCOMMONCONTROLSEX controls{sizeof(controls),
                                  ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&controls);
    HWND window = MakeWindow();
    AddLabel(L"發送到手機號碼 :", window, 222, 6);
    Add(WC_EDITW, L"", WS_BORDER | WS_TABSTOP | ES_MULTILINE | WS_VSCROLL, window,
        {222, 24, 211, 43});
    AddLabel(L"發送簡訊 :", window, 222, 72);
    Add(WC_EDITW, L"測試藉由KorvaneHTTP\r\n發手機簡訊\r\n",
        WS_BORDER | WS_TABSTOP | ES_MULTILINE | WS_VSCROLL, window, {222, 90, 211, 112});
    AddEdit(L"Korvane使用者名稱 :", window, {12, 21, 199, 21});
    AddEdit(L"Korvane使用者密碼 :", window, {12, 66, 199, 21}, ES_PASSWORD);
    AddProxyBox(window);
    AddCommandPanel(window);
    ShowWindow(window, SW_SHOWNORMAL);
    return httpsms::bench::RunUntilPainted(window, "bare-win32-window-bench");
}
