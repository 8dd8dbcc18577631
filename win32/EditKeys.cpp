/*
 * Subclasses edit controls to settle which keys the dialog navigation takes and which the edit
 * keeps. Each public function installs a procedure that adjusts the answer to WM_GETDLGCODE, which
 * IsDialogMessage asks for before it acts on a key, and drops the characters that must not enter
 * the text. Both procedures remove themselves at WM_NCDESTROY.
 */
#include "win32/EditKeys.h"

#include <commctrl.h>

namespace httpsms::win32 {

namespace {

bool Pressed(int key) {
    return (GetKeyState(key) & 0x8000) != 0;
}

// In WM_GETDLGCODE lParam points to the key message in question or is null for a general query;
// the 0 returned then matches no key tested here.
WPARAM KeyDown(LPARAM lParam) {
    const auto* keyMessage = reinterpret_cast<const MSG*>(lParam);
    return keyMessage != nullptr && keyMessage->message == WM_KEYDOWN ? keyMessage->wParam : 0;
}

LRESULT CALLBACK SingleLineProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                DWORD_PTR) {
    switch (message) {
    case WM_GETDLGCODE: {
        const LRESULT code = DefSubclassProc(edit, message, wParam, lParam);
        const bool modifiedEnter =
            KeyDown(lParam) == VK_RETURN && (Pressed(VK_SHIFT) || Pressed(VK_CONTROL));
        // Claiming the message keeps the default button from being pressed; the WM_CHAR case then
        // drops the character.
        return modifiedEnter ? code | DLGC_WANTMESSAGE : code;
    }
    case WM_CHAR:
        if (wParam == L'\r' || wParam == L'\n') {
            return 0;
        }
        break;
    case WM_NCDESTROY:
        RemoveWindowSubclass(edit, SingleLineProc, 1);
        break;
    default:
        break;
    }
    return DefSubclassProc(edit, message, wParam, lParam);
}

LRESULT CALLBACK MultiLineProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                               DWORD_PTR) {
    switch (message) {
    case WM_GETDLGCODE: {
        const LRESULT code = DefSubclassProc(edit, message, wParam, lParam);
        const WPARAM key = KeyDown(lParam);
        if (key == VK_TAB || key == VK_ESCAPE) {
            // A multi-line edit asks for all keys, which would keep Tab and Escape from the
            // navigation.
            return code & ~static_cast<LRESULT>(DLGC_WANTALLKEYS | DLGC_WANTTAB);
        }
        return code;
    }
    case WM_CHAR:
        if (wParam == L'\t' || wParam == 0x1B) {
            return 0;
        }
        break;
    case WM_NCDESTROY:
        RemoveWindowSubclass(edit, MultiLineProc, 1);
        break;
    default:
        break;
    }
    return DefSubclassProc(edit, message, wParam, lParam);
}

} // namespace

void GiveSingleLineEditKeys(HWND edit) {
    SetWindowSubclass(edit, SingleLineProc, 1, 0);
}

void GiveMultiLineEditKeys(HWND edit) {
    SetWindowSubclass(edit, MultiLineProc, 1, 0);
}

} // namespace httpsms::win32
