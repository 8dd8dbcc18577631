#include "win32/SMS.h"

#include "frontend/FormDesign.h"
#include "sending/CodePage.h"
#include "win32/ControlIds.h"
#include "win32/EditKeys.h"
#include "win32/ErrorDisplay.h"
#include "win32/Resources.h"
#include "win32/TApplication.h"
#include "win32/TPanel.h"
#include "win32/WideText.h"
#include "win32/WindowFields.h"

#include <algorithm>
#include <commctrl.h>
#include <shellapi.h>
#include <string>
#include <utility>

namespace httpsms::win32 {

namespace {

constexpr int kLabelHeight = 13;
// Without a sizing border or minimize and maximize boxes the window keeps its size, and without
// WS_VISIBLE it stays hidden until Show. Layout computes the outer size from this same style, so
// creation and layout must go on sharing it.
constexpr DWORD kFrameStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr const wchar_t* kFormClass = L"TForm1";

// The sign-up address, widened once.
const std::wstring& SignUpAddress() {
    static const std::wstring address = WideFromUtf8(design::ControlNamed("Label2").text);
    return address;
}

// MulDiv rounds to the nearest pixel: 13 pixels at 144 DPI are 19.5 and become 20.
int Scaled(int pixels, UINT dpi) {
    return MulDiv(pixels, static_cast<int>(dpi), 96);
}

// The outer size of the frame whose inside is the design's form at `dpi`.
SIZE FrameSize(UINT dpi) {
    const design::Control& form = design::ControlNamed("Form1");
    RECT frame{0, 0, Scaled(form.width, dpi), Scaled(form.height, dpi)};
    AdjustWindowRectExForDpi(&frame, kFrameStyle, FALSE, WS_EX_CONTROLPARENT, dpi);
    return {frame.right - frame.left, frame.bottom - frame.top};
}

int CentredLeft(int width) {
    return std::max(0, (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
}

int CentredTop(int height) {
    return std::max(0, (GetSystemMetrics(SM_CYSCREEN) - height) / 2);
}

// For a child window, CreateWindowExW takes the control id in its menu parameter.
HMENU AsMenu(int id) {
    return reinterpret_cast<HMENU>(static_cast<INT_PTR>(id));
}

std::wstring ControlText(HWND control) {
    std::wstring buffer(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    buffer.resize(static_cast<std::size_t>(
        GetWindowTextW(control, buffer.data(), static_cast<int>(buffer.size()))));
    return buffer;
}

// Measured on the screen, the device every control draws on.
SIZE TextSize(const wchar_t* text, HFONT font) {
    SIZE size{};
    HDC context = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(context, font);
    GetTextExtentPoint32W(context, text, lstrlenW(text), &size);
    SelectObject(context, previous);
    ReleaseDC(nullptr, context);
    return size;
}

// The negative height asks for a character height of 11 design pixels, not a cell height. The TRUE
// is the underline.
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
    // CreateFontW succeeds even for a face that is not installed, and the system picks a
    // substitute on selection. Only the name read back from the context tells which face was
    // really taken.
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
        // The reference data is the address of the form's m_recipientsVersion, so the form must
        // outlive the edit; its destructor destroys the window before the members go.
        ++*reinterpret_cast<unsigned*>(version);
    } else if (message == WM_NCDESTROY) {
        // The removal must name the same procedure and id, 2, as the installation in
        // CreateRecipientControls.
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

// The static makes the registration happen once per process, however many forms are created.
void RegisterFormClass() {
    static const bool registered = [] {
        WNDCLASSEXW formClass{};
        formClass.cbSize = sizeof formClass;
        // Messages sent during creation get the default handling; CreateWindowFrame switches to
        // WindowProc once the window knows its form.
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

// The system's control of each kind of the design's controls, made in the
// window and placed by its Layout.
class TForm1::ControlMaker {
  public:
    explicit ControlMaker(TForm1& form) : m_form(form) {}

    HWND MakeForm(const design::Control& row) {
        m_form.CreateWindowFrame(WideFromUtf8(row.text).c_str());
        return m_form.m_handle;
    }
    HWND MakePanel(const design::Control& row) {
        return Make(row, PanelClassName(), WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                    WS_EX_CONTROLPARENT);
    }
    HWND MakeStatusBar(const design::Control& row) {
        HWND bar =
            Make(row, STATUSCLASSNAMEW, WS_CHILD | WS_VISIBLE | CCS_NOPARENTALIGN | CCS_NORESIZE);
        // One part across the whole width.
        const int wholeWidth = -1;
        SendMessageW(bar, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(&wholeWidth));
        return bar;
    }
    HWND MakeLabel(const design::Control& row) {
        return m_form.CreateLabel(WideFromUtf8(row.text).c_str(), ParentOf(row),
                                  ControlIdOf(row.name), row.left, row.top);
    }
    HWND MakeLink(const design::Control& row) {
        return Make(row, WC_STATICW, WS_CHILD | WS_VISIBLE | SS_NOTIFY | SS_NOPREFIX, 0,
                    Sizing::FromText);
    }
    HWND MakeButton(const design::Control& row) {
        HWND button =
            Make(row, WC_BUTTONW, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_NOTIFY);
        const int pictureSize = GetSystemMetrics(SM_CXSMICON);
        const int resource = row.picture == "check" ? HTTPSMS_ICON_CHECK : HTTPSMS_ICON_DOOR;
        HANDLE image = LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resource), IMAGE_ICON,
                                  pictureSize, pictureSize, LR_SHARED);
        SendMessageW(button, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(image));
        SetWindowSubclass(button, ClickKeepingFocus, 3, 0);
        return button;
    }
    HWND MakeMemo(const design::Control& row) {
        const DWORD memo = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE |
                           ES_WANTRETURN | ES_AUTOVSCROLL;
        const bool scrolling = row.kind == design::Kind::ScrollingMemo;
        HWND edit = Make(row, WC_EDITW, scrolling ? memo | WS_HSCROLL | ES_AUTOHSCROLL : memo,
                         WS_EX_CLIENTEDGE);
        GiveMultiLineEditKeys(edit);
        return edit;
    }
    // Its label stands just before it, so the focus order is the edits' own.
    HWND MakeEdit(const design::Control& row) {
        const bool password = row.kind == design::Kind::PasswordEdit;
        HWND edit =
            Make(row, WC_EDITW,
                 WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL | (password ? ES_PASSWORD : 0),
                 WS_EX_CLIENTEDGE);
        if (password) {
            SendMessageW(edit, EM_SETPASSWORDCHAR, L'*', 0);
        }
        GiveSingleLineEditKeys(edit);
        return edit;
    }
    HWND MakeGroupBox(const design::Control& row) {
        HWND box = Make(row, WC_BUTTONW, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | BS_GROUPBOX,
                        WS_EX_CONTROLPARENT);
        ForwardToParent(box);
        return box;
    }
    HWND MakeSpinEdit(const design::Control& row) {
        m_form.ProxyPort.Create(ParentOf(row), ControlIdOf(row.name), kProxyPortArrows);
        m_form.m_placed.push_back(
            {m_form.ProxyPort.Handle(), DesignOf(row), row.font, false, false});
        SetWindowTextW(m_form.ProxyPort.Handle(), WideFromUtf8(row.text).c_str());
        // Its arrows take their place as it takes its own.
        m_form.Place(m_form.m_placed.back());
        return m_form.ProxyPort.Handle();
    }

  private:
    static RECT DesignOf(const design::Control& row) {
        return {row.left, row.top, row.width, row.height};
    }
    HWND ParentOf(const design::Control& row) { return *m_form.Member(row.parent); }
    HWND Make(const design::Control& row, const wchar_t* className, DWORD style,
              DWORD extendedStyle = 0, Sizing sizing = Sizing::FromDesign) {
        const bool fromText = sizing == Sizing::FromText;
        return m_form.MakeControl(className, WideFromUtf8(row.text).c_str(), style, extendedStyle,
                                  ParentOf(row), ControlIdOf(row.name),
                                  {nullptr, DesignOf(row), row.font, fromText, fromText});
    }

    TForm1& m_form;
};

TForm1::TForm1(FormSeams seams)
    : IdHTTP1(seams.exchange, (seams.dialer ? seams.dialer : MakeNetworkDialer)(seams.exchange)),
      m_openAddress(std::move(seams.openAddress)),
      m_form(*this, IdHTTP1, Memo1, LogList, std::move(seams.run)) {
    if (!m_openAddress) {
        m_openAddress = [](HWND owner, const wchar_t* address) {
            ShellExecuteW(owner, L"open", address, nullptr, nullptr, SW_SHOWNORMAL);
        };
    }
    TApplication::Initialize();
    ControlMaker maker(*this);
    for (const design::Control& row : design::kForm) {
        HWND made = design::MakeControl(maker, row);
        if (HWND* member = Member(row.name)) {
            *member = made;
        }
        if (row.hidden) {
            ShowWindow(made, SW_HIDE);
        }
    }
    SetWindowSubclass(SendToNo, CountSetText, 2, reinterpret_cast<DWORD_PTR>(&m_recipientsVersion));
    MakeDefault(BitBtn1);
    FormCreate();
}

TForm1::~TForm1() {
    // After a close by the user the window is already gone while m_handle keeps its old value,
    // hence the IsWindow test.
    if (m_handle != nullptr && IsWindow(m_handle)) {
        DestroyWindow(m_handle);
    }
    // The fonts go only after the window, since its controls draw with them until they are
    // destroyed.
    for (HFONT font : {m_windowFont, m_linkFont, m_statusFont}) {
        DeleteObject(font);
    }
}

// The window's handle and the controls kept under their design names; the
// edits' own labels are not kept.
HWND* TForm1::Member(std::string_view name) {
    const std::pair<std::string_view, HWND*> members[] = {
        {"Form1", &m_handle},  {"Panel1", &Panel1},       {"StatusBar1", &StatusBar1},
        {"Label1", &Label1},   {"Label2", &Label2},       {"BitBtn1", &BitBtn1},
        {"BitBtn2", &BitBtn2}, {"Label5", &Label5},       {"SendToNo", &SendToNo},
        {"Label6", &Label6},   {"SendMsg", &SendMsg},     {"SMSUser", &SMSUser},
        {"SMSPwd", &SMSPwd},   {"GroupBox1", &GroupBox1}, {"ProxyHost", &ProxyHost},
        {"Label3", &Label3},   {"ProxyUser", &ProxyUser}, {"ProxyPwd", &ProxyPwd},
        {"Label4", &Label4},
    };
    for (const auto& [memberName, member] : members) {
        if (memberName == name) {
            return member;
        }
    }
    return nullptr;
}

// The frame is made in its place, centred, with its size at the system's
// DPI: under Wine a frame's first move after it is made costs as much as
// making the controls of a group box.
void TForm1::CreateWindowFrame(const wchar_t* caption) {
    RegisterFormClass();
    const SIZE frame = FrameSize(GetDpiForSystem());
    m_handle = CreateWindowExW(WS_EX_CONTROLPARENT, kFormClass, caption, kFrameStyle,
                               CentredLeft(frame.cx), CentredTop(frame.cy), frame.cx, frame.cy,
                               nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(m_handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(m_handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WindowProc));
    // The system menu keeps only what a fixed window can do.
    HMENU systemMenu = GetSystemMenu(m_handle, FALSE);
    for (UINT command : {UINT{SC_SIZE}, UINT{SC_MINIMIZE}, UINT{SC_MAXIMIZE}, UINT{SC_RESTORE}}) {
        DeleteMenu(systemMenu, command, MF_BYCOMMAND);
    }
    // The fonts and the size first: each control is then made in its place
    // with its font, which spares a move of each (under Wine each move is
    // a round trip to its server).
    m_dpi = GetDpiForWindow(m_handle);
    MakeFonts(m_dpi);
    if (m_dpi != GetDpiForSystem()) {
        SizeFrame(m_dpi);
    }
}

HWND TForm1::MakeControl(const wchar_t* className, const wchar_t* text, DWORD style,
                         DWORD extendedStyle, HWND parent, int id, Placed placed) {
    const RECT place = PlaceOf(placed, text, m_dpi);
    placed.control =
        CreateWindowExW(extendedStyle, className, text, style, place.left, place.top, place.right,
                        place.bottom, parent, AsMenu(id), GetModuleHandleW(nullptr), nullptr);
    SendMessageW(placed.control, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(placed.font)), FALSE);
    m_placed.push_back(placed);
    return placed.control;
}

HWND TForm1::CreateLabel(const wchar_t* text, HWND parent, int id, int left, int top) {
    return MakeControl(WC_STATICW, text, WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, parent,
                       id,
                       {nullptr, {left, top, 0, kLabelHeight}, design::Font::Window, true, false});
}

// The controls still refer to the old fonts when these are deleted, so the caller must hand out
// the new ones straight away, as Layout does. On the first call the handles are null and the
// deletion does nothing.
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
    // These metrics come back already scaled for the given DPI, so the status font does not go
    // through Scaled.
    SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi);
    m_statusFont = CreateFontIndirectW(&metrics.lfStatusFont);
}

HFONT TForm1::FontOf(design::Font kind) const {
    switch (kind) {
    case design::Font::Link:
        return m_linkFont;
    case design::Font::Status:
        return m_statusFont;
    case design::Font::Window:
        break;
    }
    return m_windowFont;
}

// Every position and size is the design's at 96 DPI, scaled to the
// window's DPI, so the window keeps its look on any monitor. The edges are
// scaled, not the sizes: a size rounded on its own would move the far edge
// by a pixel (at 144 DPI Panel1 would overlap the status bar).
void TForm1::Layout(UINT dpi) {
    m_dpi = dpi;
    MakeFonts(dpi);
    SizeFrame(dpi);
    for (const Placed& placed : m_placed) {
        Place(placed);
    }
}

void TForm1::SizeFrame(UINT dpi) {
    const SIZE frame = FrameSize(dpi);
    SetWindowPos(m_handle, nullptr, 0, 0, frame.cx, frame.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Left, top, width and height (not right and bottom) of a control at `dpi`.
RECT TForm1::PlaceOf(const Placed& placed, const wchar_t* text, UINT dpi) const {
    const SIZE textSize = placed.widthFromText || placed.heightFromText
                              ? TextSize(text, FontOf(placed.font))
                              : SIZE{};
    const RECT& design = placed.design;
    const int left = Scaled(design.left, dpi);
    const int top = Scaled(design.top, dpi);
    const int width =
        placed.widthFromText ? textSize.cx : Scaled(design.left + design.right, dpi) - left;
    const int height =
        placed.heightFromText ? textSize.cy : Scaled(design.top + design.bottom, dpi) - top;
    return {left, top, width, height};
}

void TForm1::Place(const Placed& placed) {
    SendMessageW(placed.control, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(placed.font)), FALSE);
    const RECT place = PlaceOf(placed, ControlText(placed.control).c_str(), m_dpi);
    MoveWindow(placed.control, place.left, place.top, place.right, place.bottom, TRUE);
}

void TForm1::Show() {
    Centre();
    ShowWindow(m_handle, SW_SHOWNORMAL);
    UpdateWindow(m_handle);
}

// Moved only when it is not there yet (it is made there).
void TForm1::Centre() {
    RECT outer;
    GetWindowRect(m_handle, &outer);
    const int left = CentredLeft(outer.right - outer.left);
    const int top = CentredTop(outer.bottom - outer.top);
    if (outer.left != left || outer.top != top) {
        SetWindowPos(m_handle, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
}

void TForm1::FormCreate() {
    m_form.FormCreate();
}

void TForm1::BitBtn1Click() {
    WindowFields fields({SMSUser, SMSPwd, SendToNo, SendMsg, ProxyHost, ProxyPort.Handle(),
                         ProxyUser, ProxyPwd, &m_recipientsVersion});
    m_form.BitBtn1Click(fields);
}

void TForm1::Label2Click() {
    m_openAddress(m_handle, SignUpAddress().c_str());
}

// Wine puts a window's drawing on the screen only when its thread looks at
// its queue; a look that takes nothing does that there and changes nothing
// on Windows.
void TForm1::ShowStatus(const Text& status) {
    const std::u16string text = DecodeCodePage950(status);
    // wchar_t has 16 bits on Windows, so the UTF-16 units carry over one by one.
    const std::wstring shown(text.begin(), text.end());
    SendMessageW(StatusBar1, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(shown.c_str()));
    RedrawWindow(StatusBar1, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    MSG nothing;
    PeekMessageW(&nothing, nullptr, 0, 0, PM_NOREMOVE | PM_NOYIELD);
}

void TForm1::ProcessEvents() {
    IdAntiFreeze1();
}

void TForm1::IdAntiFreeze1() {
    // Passing the window keeps Tab, Enter and the access keys working while a run waits.
    TApplication::ProcessMessages(m_handle);
}

void TForm1::ShowCurrentException() {
    ErrorDisplay::ShowCurrentException(m_handle);
}

void TForm1::Close() {
    if (m_form.MayClose()) {
        DestroyWindow(m_handle);
    }
}

void TForm1::MoveFocus(HWND to) {
    // GetNextDlgTabItem may find no control to move to; the focus then stays where it is.
    if (to == nullptr) {
        return;
    }
    SetFocus(to);
    // Edits answer with DLGC_HASSETSEL, and their whole text is selected on arrival, as in a
    // dialog. Buttons do not and are only focused.
    if ((SendMessageW(to, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) != 0) {
        SendMessageW(to, EM_SETSEL, 0, -1);
    }
}

// As in a dialog, a focused button is the default one; elsewhere BitBtn1.
void TForm1::MakeDefault(HWND button) {
    for (HWND each : {BitBtn1, BitBtn2}) {
        const DWORD style = each == button ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        // BM_SETSTYLE replaces the button's style bits, so BS_NOTIFY has to be given again;
        // otherwise the focus reports that lead here would stop after the first call.
        SendMessageW(each, BM_SETSTYLE, style | BS_NOTIFY, TRUE);
    }
    m_default = button;
}

// Enter in a single-line edit also arrives here, as a click of the button whose id DM_GETDEFID
// returned. An id or code that matches no branch is ignored.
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
        // The old control loses the focus before the new one gains it, so a move from BitBtn1 to
        // BitBtn2 first lands here and then makes BitBtn2 the default.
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
            MoveFocus(m_focus != nullptr && IsChild(m_handle, m_focus)
                          ? m_focus
                          : *Member(design::kFocusAtStart));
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
