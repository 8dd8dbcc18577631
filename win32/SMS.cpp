#include "win32/SMS.h"

#include "sending/BuildSettings.h"
#include "sending/CodePage.h"
#include "win32/ControlIds.h"
#include "win32/EditKeys.h"
#include "win32/ErrorDisplay.h"
#include "win32/Resources.h"
#include "win32/TApplication.h"
#include "win32/TPanel.h"
#include "win32/WindowFields.h"

#include <algorithm>
#include <commctrl.h>
#include <shellapi.h>
#include <string>
#include <utility>

namespace httpsms::win32 {

namespace {

constexpr int kClientWidth = 440;
constexpr int kClientHeight = 263;
constexpr int kLabelHeight = 13;
constexpr int kLabelGap = 3;
constexpr DWORD kFrameStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr const wchar_t* kFormClass = L"TForm1";

// The sign-up address, widened once: the built-in setting is ASCII.
const std::wstring& SignUpAddress() {
    static const std::wstring address = [] {
        const std::string ascii = HTTPSMS_SIGNUP_URL;
        return std::wstring(ascii.begin(), ascii.end());
    }();
    return address;
}

int Scaled(int pixels, UINT dpi) {
    return MulDiv(pixels, static_cast<int>(dpi), 96);
}

HMENU AsMenu(int id) {
    return reinterpret_cast<HMENU>(static_cast<INT_PTR>(id));
}

SIZE TextSize(HWND control, HFONT font) {
    const std::wstring text = [control] {
        std::wstring buffer(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
        buffer.resize(static_cast<std::size_t>(
            GetWindowTextW(control, buffer.data(), static_cast<int>(buffer.size()))));
        return buffer;
    }();
    SIZE size{};
    HDC context = GetDC(control);
    HGDIOBJ previous = SelectObject(context, font);
    GetTextExtentPoint32W(context, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(context, previous);
    ReleaseDC(control, context);
    return size;
}

HFONT MakeLinkFont(UINT dpi, const wchar_t* face) {
    return CreateFontW(-Scaled(11, dpi), 0, 0, 0, FW_NORMAL, FALSE, TRUE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       VARIABLE_PITCH | FF_SWISS, face);
}

// A condensed sans stands in for "MS Sans Serif" where the system has no
// face of that name (Wine without its own fonts): the wider faces it would
// take instead push the address under the send button.
HFONT LinkFont(UINT dpi) {
    HFONT font = MakeLinkFont(dpi, L"MS Sans Serif");
    wchar_t face[LF_FACESIZE] = {};
    HDC screen = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(screen, font);
    GetTextFaceW(screen, LF_FACESIZE, face);
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
    if (lstrcmpiW(face, L"MS Sans Serif") == 0) {
        return font;
    }
    DeleteObject(font);
    return MakeLinkFont(dpi, L"DejaVu Sans Condensed");
}

// Windows sends no EN_CHANGE for a multi-line edit's WM_SETTEXT, so the
// recipients' edit counts those itself.
LRESULT CALLBACK CountSetText(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                              DWORD_PTR version) {
    if (message == WM_SETTEXT) {
        ++*reinterpret_cast<unsigned*>(version);
    } else if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(edit, CountSetText, 2);
    }
    return DefSubclassProc(edit, message, wParam, lParam);
}

// The dialog navigation clicks a button for its access key with BM_CLICK,
// which the system plays as a mouse click, focus and all. An access key is
// a plain click, as in the Qt window: the focus stays where it was, so the
// control that had it has it again after the send's error box. A click with
// the mouse still focuses the button.
LRESULT CALLBACK ClickKeepingFocus(HWND button, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT_PTR, DWORD_PTR) {
    if (message == BM_CLICK) {
        if (IsWindowEnabled(button)) {
            SendMessageW(GetParent(button), WM_COMMAND,
                         MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                         reinterpret_cast<LPARAM>(button));
        }
        return 0;
    }
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(button, ClickKeepingFocus, 3);
    }
    return DefSubclassProc(button, message, wParam, lParam);
}

void RegisterFormClass() {
    static const bool registered = [] {
        WNDCLASSEXW formClass{};
        formClass.cbSize = sizeof formClass;
        formClass.lpfnWndProc = DefWindowProcW;
        formClass.hInstance = GetModuleHandleW(nullptr);
        formClass.hIcon = TApplication::Icon(false);
        formClass.hIconSm = TApplication::Icon(true);
        formClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        formClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
        formClass.lpszClassName = kFormClass;
        return RegisterClassExW(&formClass) != 0;
    }();
    (void)registered;
}

} // namespace

TForm1::TForm1(FormSeams seams)
    : IdHTTP1(seams.exchange, seams.dialer(seams.exchange)),
      m_runSeams(WithWindowCallbacks(std::move(seams.run))),
      m_openAddress(std::move(seams.openAddress)), m_run(IdHTTP1, Memo1, LogList, m_runSeams) {
    if (!m_openAddress) {
        m_openAddress = [](HWND owner, const wchar_t* address) {
            ShellExecuteW(owner, L"open", address, nullptr, nullptr, SW_SHOWNORMAL);
        };
    }
    IdHTTP1.SetIdleHook([this] { IdAntiFreeze1(); });
    TApplication::Initialize();
    CreateWindowFrame();
    CreateCommandPanel();
    CreateRecipientControls();
    CreateAccountControls();
    CreateProxyControls();
    Label4 = MakeLabel(L"Event Log :", m_handle, kLabel4, 12, 201);
    ShowWindow(Label4, SW_HIDE);
    Layout(GetDpiForWindow(m_handle));
    MakeDefault(BitBtn1);
    FormCreate();
}

TForm1::~TForm1() {
    if (m_handle != nullptr && IsWindow(m_handle)) {
        DestroyWindow(m_handle);
    }
    for (HFONT font : {m_windowFont, m_linkFont, m_statusFont}) {
        DeleteObject(font);
    }
}

void TForm1::CreateWindowFrame() {
    RegisterFormClass();
    m_handle = CreateWindowExW(WS_EX_CONTROLPARENT, kFormClass, L"HTTP 手機簡訊", kFrameStyle,
                               CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(m_handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(m_handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WindowProc));
    // The system menu keeps only what a fixed window can do.
    HMENU systemMenu = GetSystemMenu(m_handle, FALSE);
    for (UINT command : {UINT{SC_SIZE}, UINT{SC_MINIMIZE}, UINT{SC_MAXIMIZE}, UINT{SC_RESTORE}}) {
        DeleteMenu(systemMenu, command, MF_BYCOMMAND);
    }
}

void TForm1::CreateCommandPanel() {
    Panel1 = MakeControl(PanelClassName(), L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, m_handle,
                         kPanel1, {0, 203, kClientWidth, 41});
    SetWindowLongPtrW(Panel1, GWL_EXSTYLE, WS_EX_CONTROLPARENT);
    StatusBar1 =
        MakeControl(STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | CCS_NOPARENTALIGN | CCS_NORESIZE,
                    m_handle, kStatusBar1, {0, 244, kClientWidth, 19}, FontKind::Status);
    // One part across the whole width.
    const int wholeWidth = -1;
    SendMessageW(StatusBar1, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(&wholeWidth));
    Label1 = MakeLabel(L"申請使用Korvane :", Panel1, kLabel1, 18, 15);
    Label2 = MakeControl(WC_STATICW, SignUpAddress().c_str(),
                         WS_CHILD | WS_VISIBLE | SS_NOTIFY | SS_NOPREFIX, Panel1, kLabel2,
                         {144, 15, 0, 0}, FontKind::Link);
    m_placed.back().widthFromText = true;
    m_placed.back().heightFromText = true;
    const DWORD button = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_NOTIFY;
    BitBtn1 = MakeControl(WC_BUTTONW, L"&S 送出", button, Panel1, kBitBtn1, {270, 9, 75, 25});
    BitBtn2 = MakeControl(WC_BUTTONW, L"&X 退離", button, Panel1, kBitBtn2, {351, 9, 75, 25});
    const int pictureSize = GetSystemMetrics(SM_CXSMICON);
    for (auto [control, picture] :
         {std::pair{BitBtn1, HTTPSMS_ICON_CHECK}, std::pair{BitBtn2, HTTPSMS_ICON_DOOR}}) {
        HANDLE image = LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(picture), IMAGE_ICON,
                                  pictureSize, pictureSize, LR_SHARED);
        SendMessageW(control, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(image));
        SetWindowSubclass(control, ClickKeepingFocus, 3, 0);
    }
}

void TForm1::CreateRecipientControls() {
    Label5 = MakeLabel(L"發送到手機號碼 :", m_handle, kLabel5, 222, 6);
    const DWORD memo = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE |
                       ES_WANTRETURN | ES_AUTOVSCROLL;
    SendToNo = MakeControl(WC_EDITW, L"", memo, m_handle, kSendToNo, {222, 24, 211, 43});
    Label6 = MakeLabel(L"發送簡訊 :", m_handle, kLabel6, 222, 72);
    SendMsg =
        MakeControl(WC_EDITW, L"測試藉由KorvaneHTTP\r\n發手機簡訊\r\n",
                    memo | WS_HSCROLL | ES_AUTOHSCROLL, m_handle, kSendMsg, {222, 90, 211, 112});
    for (HWND edit : {SendToNo, SendMsg}) {
        SetWindowLongPtrW(edit, GWL_EXSTYLE, WS_EX_CLIENTEDGE);
        SetWindowPos(edit, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
        GiveMultiLineEditKeys(edit);
    }
    SetWindowSubclass(SendToNo, CountSetText, 2, reinterpret_cast<DWORD_PTR>(&m_recipientsVersion));
}

void TForm1::CreateAccountControls() {
    SMSUser = MakeEdit(L"Korvane使用者名稱 :", m_handle, kSMSUser, kSMSUserLabel, {12, 21, 199, 21},
                       false);
    SMSPwd =
        MakeEdit(L"Korvane使用者密碼 :", m_handle, kSMSPwd, kSMSPwdLabel, {12, 66, 199, 21}, true);
}

void TForm1::CreateProxyControls() {
    GroupBox1 = MakeControl(WC_BUTTONW, L"Proxy 設定 :",
                            WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | BS_GROUPBOX, m_handle,
                            kGroupBox1, {9, 96, 205, 106});
    SetWindowLongPtrW(GroupBox1, GWL_EXSTYLE, WS_EX_CONTROLPARENT);
    ForwardToParent(GroupBox1);
    ProxyHost =
        MakeEdit(L"主機 :", GroupBox1, kProxyHost, kProxyHostLabel, {18, 33, 88, 21}, false);
    // The port's own label stands before it, so the focus order stays the
    // design's: host, port, user name, password.
    Label3 = MakeLabel(L"Port :", GroupBox1, kLabel3, 18, 57);
    ProxyPort.Create(GroupBox1, kProxyPort, kProxyPortArrows);
    m_placed.push_back({ProxyPort.Handle(), {18, 72, 88, 22}, FontKind::Window, false, false});
    ProxyPort.SetValue(8080);
    ProxyUser =
        MakeEdit(L"UserName", GroupBox1, kProxyUser, kProxyUserLabel, {111, 33, 85, 21}, false);
    ProxyPwd = MakeEdit(L"Password", GroupBox1, kProxyPwd, kProxyPwdLabel, {111, 72, 85, 21}, true);
}

HWND TForm1::MakeControl(const wchar_t* className, const wchar_t* text, DWORD style, HWND parent,
                         int id, RECT design, FontKind font) {
    HWND control = CreateWindowExW(0, className, text, style, 0, 0, 0, 0, parent, AsMenu(id),
                                   GetModuleHandleW(nullptr), nullptr);
    m_placed.push_back({control, design, font, false, false});
    return control;
}

HWND TForm1::MakeLabel(const wchar_t* text, HWND parent, int id, int left, int top) {
    HWND label = MakeControl(WC_STATICW, text, WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX,
                             parent, id, {left, top, 0, kLabelHeight});
    m_placed.back().widthFromText = true;
    return label;
}

// The label stands above the edit, aligned with its left edge, 3 pixels
// clear of it; it comes first, so the focus order is the edits' own.
HWND TForm1::MakeEdit(const wchar_t* label, HWND parent, int id, int labelId, RECT design,
                      bool password) {
    MakeLabel(label, parent, labelId, design.left, design.top - kLabelHeight - kLabelGap);
    const DWORD style =
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL | (password ? ES_PASSWORD : 0);
    HWND edit = MakeControl(WC_EDITW, L"", style, parent, id, design);
    SetWindowLongPtrW(edit, GWL_EXSTYLE, WS_EX_CLIENTEDGE);
    SetWindowPos(edit, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    if (password) {
        SendMessageW(edit, EM_SETPASSWORDCHAR, L'*', 0);
    }
    GiveSingleLineEditKeys(edit);
    return edit;
}

void TForm1::MakeFonts(UINT dpi) {
    for (HFONT font : {m_windowFont, m_linkFont, m_statusFont}) {
        DeleteObject(font);
    }
    m_windowFont = CreateFontW(-Scaled(13, dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                               CHINESEBIG5_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                               DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"新細明體");
    m_linkFont = LinkFont(dpi);
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi);
    m_statusFont = CreateFontIndirectW(&metrics.lfStatusFont);
}

HFONT TForm1::FontOf(FontKind kind) const {
    switch (kind) {
    case FontKind::Link:
        return m_linkFont;
    case FontKind::Status:
        return m_statusFont;
    case FontKind::Window:
        break;
    }
    return m_windowFont;
}

// Every position and size is the design's at 96 DPI, scaled to the
// window's DPI, so the window keeps its look on any monitor. The edges are
// scaled, not the sizes: a size rounded on its own would move the far edge
// by a pixel (at 144 DPI Panel1 would overlap the status bar).
void TForm1::Layout(UINT dpi) {
    MakeFonts(dpi);
    RECT frame{0, 0, Scaled(kClientWidth, dpi), Scaled(kClientHeight, dpi)};
    AdjustWindowRectExForDpi(&frame, kFrameStyle, FALSE, WS_EX_CONTROLPARENT, dpi);
    SetWindowPos(m_handle, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (const Placed& placed : m_placed) {
        HFONT font = FontOf(placed.font);
        SendMessageW(placed.control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        const SIZE text = TextSize(placed.control, font);
        const RECT& design = placed.design;
        const int left = Scaled(design.left, dpi);
        const int top = Scaled(design.top, dpi);
        const int width =
            placed.widthFromText ? text.cx : Scaled(design.left + design.right, dpi) - left;
        const int height =
            placed.heightFromText ? text.cy : Scaled(design.top + design.bottom, dpi) - top;
        MoveWindow(placed.control, left, top, width, height, TRUE);
    }
}

void TForm1::Show() {
    RECT outer;
    GetWindowRect(m_handle, &outer);
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    const int left = std::max(0, (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
    const int top = std::max(0, (GetSystemMetrics(SM_CYSCREEN) - height) / 2);
    SetWindowPos(m_handle, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(m_handle, SW_SHOWNORMAL);
    UpdateWindow(m_handle);
}

void TForm1::FormCreate() {
    try {
        Memo1.LoadResultCodes(m_runSeams.workingDirectory);
    } catch (...) {
        ErrorDisplay::ShowCurrentException(m_handle);
    }
}

SendRunSeams TForm1::WithWindowCallbacks(SendRunSeams seams) {
    seams.showStatus = [this](const Text& status) { ShowStatus(status); };
    // A close made during the pause is seen before the next request is sent.
    seams.processEvents = [this] { IdAntiFreeze1(); };
    return seams;
}

// A second send command while a run is in progress reaches the run, which
// ignores it without reading a field.
void TForm1::BitBtn1Click() {
    WindowFields fields({SMSUser, SMSPwd, SendToNo, SendMsg, ProxyHost, ProxyPort.Handle(),
                         ProxyUser, ProxyPwd, &m_recipientsVersion});
    try {
        m_run.Perform(fields);
    } catch (...) {
        ErrorDisplay::ShowCurrentException(m_handle);
    }
    if (m_closeRequested) {
        m_closeRequested = false;
        Close();
    }
}

void TForm1::Label2Click() {
    m_openAddress(m_handle, SignUpAddress().c_str());
}

// Painted at once, not at the next message processing: the pause after a
// result processes no messages, so the result would go unseen. Wine puts a
// window's drawing on the screen only when its thread looks at its queue; a
// look that takes nothing does that there and changes nothing on Windows.
void TForm1::ShowStatus(const Text& status) {
    const std::u16string text = DecodeCodePage950(status);
    const std::wstring shown(text.begin(), text.end());
    SendMessageW(StatusBar1, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(shown.c_str()));
    RedrawWindow(StatusBar1, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    MSG nothing;
    PeekMessageW(&nothing, nullptr, 0, 0, PM_NOREMOVE | PM_NOYIELD);
}

void TForm1::IdAntiFreeze1() {
    TApplication::ProcessMessages(m_handle);
}

// A close while a run waits gives the exchange up and lets the run finish
// its clean-up (log entry, save) before the window really closes.
void TForm1::Close() {
    if (m_run.InProgress()) {
        m_closeRequested = true;
        m_run.Cancel();
        return;
    }
    DestroyWindow(m_handle);
}

void TForm1::MoveFocus(HWND to) {
    if (to == nullptr) {
        return;
    }
    SetFocus(to);
    if ((SendMessageW(to, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) != 0) {
        SendMessageW(to, EM_SETSEL, 0, -1);
    }
}

// As in a dialog, a focused button is the default one; elsewhere BitBtn1.
void TForm1::MakeDefault(HWND button) {
    for (HWND each : {BitBtn1, BitBtn2}) {
        const DWORD style = each == button ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        SendMessageW(each, BM_SETSTYLE, style | BS_NOTIFY, TRUE);
    }
    m_default = button;
}

void TForm1::Command(int id, int code) {
    if (id == kBitBtn1 && code == BN_CLICKED) {
        BitBtn1Click();
    } else if (id == kBitBtn2 && code == BN_CLICKED) {
        Close();
    } else if (id == kLabel2 && code == STN_CLICKED) {
        Label2Click();
    } else if (id == kSendToNo && code == EN_CHANGE) {
        ++m_recipientsVersion;
    } else if ((id == kBitBtn1 || id == kBitBtn2) && code == BN_SETFOCUS) {
        MakeDefault(id == kBitBtn1 ? BitBtn1 : BitBtn2);
    } else if ((id == kBitBtn1 || id == kBitBtn2) && code == BN_KILLFOCUS) {
        MakeDefault(BitBtn1);
    }
}

LRESULT TForm1::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        Command(LOWORD(wParam), HIWORD(wParam));
        return 0;
    case DM_GETDEFID:
        return MAKELRESULT(GetDlgCtrlID(m_default), DC_HASDEFID);
    case WM_NEXTDLGCTL:
        MoveFocus(LOWORD(lParam) != 0 ? reinterpret_cast<HWND>(wParam)
                                      : GetNextDlgTabItem(m_handle, GetFocus(), wParam != 0));
        return 0;
    case WM_CTLCOLORSTATIC:
        if (reinterpret_cast<HWND>(lParam) == Label2) {
            SetTextColor(reinterpret_cast<HDC>(wParam), RGB(0, 0, 255));
            SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
        }
        break;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            m_focus = GetFocus();
        } else {
            MoveFocus(m_focus != nullptr && IsChild(m_handle, m_focus) ? m_focus : BitBtn1);
        }
        return 0;
    case WM_CLOSE:
        Close();
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_DPICHANGED: {
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        Layout(HIWORD(wParam));
        SetWindowPos(m_handle, nullptr, suggested->left, suggested->top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcW(m_handle, message, wParam, lParam);
}

// No failure crosses the system's frames: what escapes a handler is shown
// by the error display and the program goes on.
LRESULT TForm1::HandleCatching(UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        return Handle(message, wParam, lParam);
    } catch (...) {
        ErrorDisplay::ShowCurrentException(m_handle);
    }
    return 0;
}

LRESULT CALLBACK TForm1::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* form = reinterpret_cast<TForm1*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (form == nullptr) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return form->HandleCatching(message, wParam, lParam);
}

} // namespace httpsms::win32
