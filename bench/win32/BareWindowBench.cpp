// bare-win32-window-bench: the peer of win32-window-bench. A plain Win32
// window of the same size with the same system controls as TForm1, in the
// same places and with the same texts (Common Controls 6, as the program's
// manifest asks), showing what the design shows: its fonts, the buttons'
// pictures, the program's icon and the focus in the first edit. Nothing
// else: no layout of its own, no keys of its own, no "ErrCode.txt", no core
// library. What win32-window-bench takes on top of it is what the program
// itself adds.

#include "bench/win32/FirstPaint.h"
#include "win32/Resources.h"

#include <commctrl.h>
#include <windows.h>

namespace {

// The design's fonts at 96 DPI: the window's, the link's and the status bar's.
HFONT g_windowFont = nullptr;
HFONT g_linkFont = nullptr;
HFONT g_statusFont = nullptr;

HFONT LinkFont(const wchar_t* face) {
    return CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, TRUE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       VARIABLE_PITCH | FF_SWISS, face);
}

bool HasFace(HFONT font, const wchar_t* face) {
    wchar_t chosen[LF_FACESIZE] = {};
    HDC screen = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(screen, font);
    GetTextFaceW(screen, LF_FACESIZE, chosen);
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
    return lstrcmpiW(chosen, face) == 0;
}

void MakeFonts() {
    g_windowFont = CreateFontW(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, CHINESEBIG5_CHARSET,
                               OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                               DEFAULT_PITCH | FF_DONTCARE, L"新細明體");
    // The program's link face: "MS Sans Serif", or where the system has none
    // of that name, the condensed sans it stands in for.
    g_linkFont = LinkFont(L"MS Sans Serif");
    if (!HasFace(g_linkFont, L"MS Sans Serif")) {
        DeleteObject(g_linkFont);
        g_linkFont = LinkFont(L"DejaVu Sans Condensed");
    }
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    g_statusFont = CreateFontIndirectW(&metrics.lfStatusFont);
}

HWND Add(const wchar_t* kind, const wchar_t* text, DWORD style, HWND parent, RECT place,
         HFONT font = g_windowFont) {
    // Edits are sunken, as the program's are.
    const DWORD edge = lstrcmpW(kind, WC_EDITW) == 0 ? WS_EX_CLIENTEDGE : 0;
    HWND control = CreateWindowExW(edge, kind, text, WS_CHILD | WS_VISIBLE | style, place.left,
                                   place.top, place.right, place.bottom, parent, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return control;
}

void AddLabel(const wchar_t* text, HWND parent, int left, int top) {
    Add(WC_STATICW, text, 0, parent, {left, top, 150, 14});
}

HWND AddEdit(const wchar_t* label, HWND parent, RECT place, DWORD style = 0) {
    AddLabel(label, parent, place.left, place.top - 16);
    return Add(WC_EDITW, L"", WS_TABSTOP | ES_AUTOHSCROLL | style, parent, place);
}

void AddButton(const wchar_t* text, DWORD style, HWND window, RECT place, int picture) {
    HWND button = Add(WC_BUTTONW, text, WS_TABSTOP | style, window, place);
    const int size = GetSystemMetrics(SM_CXSMICON);
    SendMessageW(
        button, BM_SETIMAGE, IMAGE_ICON,
        reinterpret_cast<LPARAM>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(picture),
                                            IMAGE_ICON, size, size, LR_SHARED)));
}

HICON ProgramIcon(int metric) {
    const int size = GetSystemMetrics(metric);
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr),
                                         MAKEINTRESOURCEW(HTTPSMS_ICON_PROGRAM), IMAGE_ICON, size,
                                         size, LR_SHARED));
}

void AddProxyBox(HWND window) {
    Add(WC_BUTTONW, L"Proxy 設定 :", BS_GROUPBOX, window, {9, 96, 205, 106});
    AddEdit(L"主機 :", window, {27, 129, 88, 21});
    AddLabel(L"Port :", window, 27, 153);
    HWND port = Add(WC_EDITW, L"8080", WS_TABSTOP | ES_NUMBER, window, {27, 168, 71, 22});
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
    Add(WC_STATICW, L"http://www.korvane.example/signup", 0, panel, {144, 15, 150, 14}, g_linkFont);
    AddButton(L"&S 送出", BS_DEFPUSHBUTTON, window, {270, 212, 75, 25}, HTTPSMS_ICON_CHECK);
    AddButton(L"&X 退離", 0, window, {351, 212, 75, 25}, HTTPSMS_ICON_DOOR);
    Add(STATUSCLASSNAMEW, L"", CCS_NOPARENTALIGN | CCS_NORESIZE, window, {0, 244, 440, 19},
        g_statusFont);
}

HWND MakeWindow() {
    WNDCLASSEXW kind{};
    kind.cbSize = sizeof kind;
    kind.lpfnWndProc = DefWindowProcW;
    kind.hInstance = GetModuleHandleW(nullptr);
    kind.hIcon = ProgramIcon(SM_CXICON);
    kind.hIconSm = ProgramIcon(SM_CXSMICON);
    kind.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    kind.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    kind.lpszClassName = L"BareWindow";
    RegisterClassExW(&kind);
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
    MakeFonts();
    HWND window = MakeWindow();
    AddLabel(L"發送到手機號碼 :", window, 222, 6);
    Add(WC_EDITW, L"", WS_TABSTOP | ES_MULTILINE | WS_VSCROLL, window, {222, 24, 211, 43});
    AddLabel(L"發送簡訊 :", window, 222, 72);
    Add(WC_EDITW, L"測試藉由KorvaneHTTP\r\n發手機簡訊\r\n", WS_TABSTOP | ES_MULTILINE | WS_VSCROLL,
        window, {222, 90, 211, 112});
    HWND first = AddEdit(L"Korvane使用者名稱 :", window, {12, 21, 199, 21});
    AddEdit(L"Korvane使用者密碼 :", window, {12, 66, 199, 21}, ES_PASSWORD);
    AddProxyBox(window);
    AddCommandPanel(window);
    ShowWindow(window, SW_SHOWNORMAL);
    SetFocus(first);
    return httpsms::bench::RunUntilPainted(window, "bare-win32-window-bench");
}
