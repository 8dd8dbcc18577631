#include "win32/TSpinEdit.h"

#include "frontend/SpinEditTyping.h"
#include "frontend/SpinEditValue.h"
#include "win32/WindowFields.h"

#include <commctrl.h>
#include <imm.h>
#include <string>

namespace httpsms::win32 {

namespace {

// Pixels at 96 DPI; PlaceArrows scales it, so at 192 DPI MulDiv(15, 192, 96) gives 30.
constexpr int kArrowWidth = 15;

std::wstring AsWide(std::u16string_view text) {
    return std::wstring(text.begin(), text.end());
}

// The user's decimal separator from the regional settings, "." when none.
std::u16string DecimalSeparator() {
    wchar_t separator[8] = {};
    // The returned length counts the terminating null, so 1 means an empty separator and 0 a
    // failed call.
    if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8) <= 1) {
        return u".";
    }
    return std::u16string(separator, separator + wcslen(separator));
}

bool IsControlCharacter(WPARAM character) {
    return character < 0x20 || character == 0x7F;
}

} // namespace

HWND TSpinEdit::Create(HWND parent, int id, int arrowsId) {
    m_edit = CreateWindowExW(WS_EX_CLIENTEDGE, WC_EDITW, L"",
                             WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPCHILDREN | ES_AUTOHSCROLL,
                             0, 0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                             GetModuleHandleW(nullptr), nullptr);
    // As a child of the edit, the up-down control sends its WM_NOTIFY there, which is how presses
    // reach Handle.
    m_arrows = CreateWindowExW(0, UPDOWN_CLASSW, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, m_edit,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(arrowsId)),
                               GetModuleHandleW(nullptr), nullptr);
    // The arrows' own position never moves: each press is a step of the
    // text's value, whatever that is.
    SendMessageW(m_arrows, UDM_SETRANGE32, 0, 2);
    SendMessageW(m_arrows, UDM_SETPOS32, 0, 1);
    // The raw pointer stays with the window, so this object must not go away before the edit does.
    // Attached last, so Handle finds m_arrows already set.
    SetWindowSubclass(m_edit, EditProc, 1, reinterpret_cast<DWORD_PTR>(this));
    return m_edit;
}

int TSpinEdit::Value() const {
    return SpinEditValue(WindowText(m_edit));
}

void TSpinEdit::SetValue(int value) {
    SetWindowTextW(m_edit, std::to_wstring(value).c_str());
}

void TSpinEdit::Step(int step) {
    SetWindowTextW(m_edit, AsWide(SteppedSpinEditText(WindowText(m_edit), step)).c_str());
}

bool TSpinEdit::MayBeTyped(std::u16string_view text) const {
    return MayBeTypedInSpinEdit(text, DecimalSeparator());
}

void TSpinEdit::Refuse() {
    MessageBeep(MB_OK);
    if (m_refused) {
        m_refused();
    }
}

// Backspace and the Ctrl combinations (copy, cut, paste, undo) arrive as
// control characters and pass, so pasting still puts any text in; Enter
// (CR, or LF with Ctrl) has no meaning here and is refused.
LRESULT TSpinEdit::TakeCharacter(UINT message, WPARAM wParam, LPARAM lParam) {
    const bool lineBreak = wParam == L'\r' || wParam == L'\n';
    const char16_t typed = static_cast<char16_t>(wParam);
    // Line breaks are tested first because CR (0x0D) and LF (0x0A) lie below 0x20 and would
    // otherwise pass as control characters.
    if (lineBreak || (!IsControlCharacter(wParam) && !MayBeTyped({&typed, 1}))) {
        Refuse();
        return 0;
    }
    return DefSubclassProc(m_edit, message, wParam, lParam);
}

// An input method's commit is typing too and meets the same filter as a
// whole; a refused commit is not inserted, and the composition still ends.
LRESULT TSpinEdit::TakeComposition(WPARAM wParam, LPARAM lParam) {
    if ((lParam & GCS_RESULTSTR) == 0) {
        return DefSubclassProc(m_edit, WM_IME_COMPOSITION, wParam, lParam);
    }
    std::u16string committed;
    if (HIMC context = ImmGetContext(m_edit)) {
        // The first call only asks for the size, in bytes: three digits give 6, so the string gets
        // 3 units.
        const LONG bytes = ImmGetCompositionStringW(context, GCS_RESULTSTR, nullptr, 0);
        if (bytes > 0) {
            committed.resize(static_cast<std::size_t>(bytes) / sizeof(wchar_t));
            ImmGetCompositionStringW(context, GCS_RESULTSTR, committed.data(),
                                     static_cast<DWORD>(bytes));
        }
        ImmReleaseContext(m_edit, context);
    }
    if (MayBeTyped(committed)) {
        return DefSubclassProc(m_edit, WM_IME_COMPOSITION, wParam, lParam);
    }
    Refuse();
    return 0;
}

void TSpinEdit::PlaceArrows() {
    RECT inside;
    GetClientRect(m_edit, &inside);
    const int width = MulDiv(kArrowWidth, static_cast<int>(GetDpiForWindow(m_edit)), 96);
    MoveWindow(m_arrows, inside.right - width, 0, width, inside.bottom, TRUE);
    // The high word is the right margin; it keeps the text from running under the arrows.
    SendMessageW(m_edit, EM_SETMARGINS, EC_RIGHTMARGIN, MAKELPARAM(0, width));
}

LRESULT TSpinEdit::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_GETDLGCODE: {
        const LRESULT code = DefSubclassProc(m_edit, message, wParam, lParam);
        const auto* keyMessage = reinterpret_cast<const MSG*>(lParam);
        const bool enter = keyMessage != nullptr && keyMessage->message == WM_KEYDOWN &&
                           keyMessage->wParam == VK_RETURN;
        return enter ? code | DLGC_WANTMESSAGE : code;
    }
    case WM_CHAR:
    case WM_IME_CHAR:
        return TakeCharacter(message, wParam, lParam);
    case WM_IME_COMPOSITION:
        return TakeComposition(wParam, lParam);
    case WM_KEYDOWN:
        if (wParam == VK_UP || wParam == VK_DOWN) {
            Step(wParam == VK_UP ? 1 : -1);
            return 0;
        }
        break;
    case WM_NOTIFY: {
        const auto* change = reinterpret_cast<const NMUPDOWN*>(lParam);
        if (change->hdr.hwndFrom == m_arrows && change->hdr.code == UDN_DELTAPOS) {
            SetFocus(m_edit);
            Step(change->iDelta > 0 ? 1 : -1);
            return TRUE;
        }
        break;
    }
    case WM_SIZE:
        PlaceArrows();
        break;
    // An edit paints its whole client area, the arrows inside it too (under
    // Wine even with them clipped out of the device context it is handed),
    // and the focus coming or going repaints it: the arrows are drawn again
    // after each of its paints.
    case WM_PAINT: {
        const LRESULT painted = DefSubclassProc(m_edit, message, wParam, lParam);
        RedrawWindow(m_arrows, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        return painted;
    }
    case WM_NCDESTROY:
        RemoveWindowSubclass(m_edit, EditProc, 1);
        break;
    default:
        break;
    }
    return DefSubclassProc(m_edit, message, wParam, lParam);
}

LRESULT CALLBACK TSpinEdit::EditProc(HWND, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                     DWORD_PTR self) {
    return reinterpret_cast<TSpinEdit*>(self)->Handle(message, wParam, lParam);
}

} // namespace httpsms::win32
